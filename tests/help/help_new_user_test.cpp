// Programs a new user writes from the pages alone, with the set-ups the
// pages describe, run on the simulator: a press counter on the USART, a PWM
// dimmer from the A/D converter, an RC5 receiver, an I2C EEPROM logger and a
// stepper turned by a keypad. (The 1-Wire thermometer on the LCD is the 1-Wire
// page's own example, run in help_runs_test.)
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "basic_program.h"
#include "hardware_usart.h"
#include "help_pages.h"
#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "key_matrix.h"
#include "mssp_i2c.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using namespace helptest;

// The sheet set up as the pages named, one after the other.
SheetSetup Pages(std::vector<std::string> names, std::function<void(veldrano::ProjectModel&)> more = {}) {
  return [names, more](veldrano::ProjectModel& m) {
    for (const std::string& name : names)
      if (const SheetSetup setup = SetupNamed(name)) setup(m);
    if (more) more(m);
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
  };
}

// A button on RB1 (pressed: low, port B's pull-ups on); each press sends the
// count in two digits and a line end, as the USART and 1-Wire pages show.
TEST(HelpNewUser, APressCounterSendsEachCountOnTheUsart) {
  const std::vector<std::string> program = {
      "DIM presses AS BYTE", "DIM tens AS BYTE", "DIM units AS BYTE", "TRISB = 0xFF", "presses = .0",
      "top:",
      "IF RB1 = .0 THEN",
      "  INC presses",
      "  tens = presses / .10",
      "  units = tens * .10",
      "  units = presses - units",
      "  tens = tens + .48",
      "  units = units + .48",
      "  USART SEND tens",
      "  USART SEND units",
      "  USART SEND .13",
      "  USART SEND .10",
      "  PAUSE 20000",
      "  DO",
      "  LOOP UNTIL RB1 = .1",
      "  PAUSE 20000",
      "END IF",
      "GOTO top"};
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(program, device, Scratch("presses" + device), SetupNamed("usart"));
    qorsim::HardwareUsart usart;
    p.sim->Attach(usart);
    p.sim->Pins().SetInput("RB1", true);
    uint64_t at = 10'000;  // 4 MHz: a microsecond a cycle
    for (int press = 0; press < 12; ++press) {
      p.sim->RunUntilCycle(at);
      p.sim->Pins().SetInput("RB1", false);
      p.sim->RunUntilCycle(at += 60'000);
      p.sim->Pins().SetInput("RB1", true);
      at += 60'000;
    }
    p.sim->RunUntilCycle(at);
    std::string expected;
    for (int count = 1; count <= 12; ++count)
      expected += std::string(1, static_cast<char>('0' + count / 10)) + static_cast<char>('0' + count % 10) + "\r\n";
    EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), expected);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The A/D reading, right justified into a WORD, is the duty of a 1000 Hz
// PWM: 1000 quarter steps at 4 MHz, so the reading is the brightness in
// tenths of a per cent, and the duty follows the knob.
TEST(HelpNewUser, APwmDimmerFollowsTheAdReading) {
  const std::vector<std::string> program = {"DIM level AS WORD", "READ 0, level", "PWM 1 1000 level", "PWMON 1",
                                            "top:",              "READ 0, level", "PWMDUTY 1 level",  "GOTO top"};
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        program, device, Scratch("dimmer" + device),
        Pages({"pwm", "adc-pcfg14"}, [](veldrano::ProjectModel& m) { m.PinoutSettings.Adfm = 1; }));
    qorsim::AdcConverter adc;
    p.sim->Attach(adc);
    for (const int reading : {600, 150, 1000}) {
      adc.SetValue(0, static_cast<uint16_t>(reading));
      p.sim->RunUntilCycle(p.sim->Cycles() + 5'000);
      EXPECT_EQ(4 * (p.sim->ReadRegister("PR2") + 1), 1000);
      EXPECT_EQ(p.sim->ReadRegister("CCPR1L") * 4 + ((p.sim->ReadRegister("CCP1CON") >> 4) & 3), reading);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// A standard remote (the RC5 page's set-up: two start bits, timer 1 as the
// time-out) sends each key's frame again and again while it is held; the
// program shows the command of address 5 on port D and skips time-outs.
TEST(HelpNewUser, AnRc5ReceiverShowsTheCommandsOfARemote) {
  const std::vector<std::string> program = {"DIM addr AS BYTE", "DIM cmd AS BYTE", "TRISD = .0", "PORTD = .0",
                                            "top:",
                                            "RC5IN addr, cmd",
                                            "IF addr = .5 THEN",
                                            "  PORTD = cmd",
                                            "END IF",
                                            "GOTO top"};
  constexpr double kHalfBit = 1e6 / 562 / 2;
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(program, device, Scratch("remote" + device), SetupNamed("rc5-remote"));
    qorsim::PinLevels line = {{0, true}};
    const std::pair<int, int> keys[] = {{5, 35}, {5, 12}, {3, 7}};
    for (std::size_t key = 0; key < 3; ++key)
      for (int repeat = 0; repeat < 3; ++repeat) {
        qorsim::Rc5Frame frame;
        frame.address = static_cast<uint8_t>(keys[key].first);
        frame.command = static_cast<uint8_t>(keys[key].second);
        const uint64_t start = 50'000 + key * 500'000 + static_cast<uint64_t>(repeat) * 114'000;
        for (const auto& level : qorsim::Rc5FrameLevels(frame, {kHalfBit, 2, 5, 6}, start))
          if (level.first > 0) line.push_back(level);
      }
    qorsim::PinWaveform remote("RB0", line);
    p.sim->Attach(remote);
    for (std::size_t key = 0; key < 3; ++key) {
      p.sim->RunUntilCycle(500'000 + key * 500'000);
      EXPECT_EQ(p.sim->ReadRegister("PORTD"), key < 2 ? keys[key].second : keys[1].second) << "after key " << key;
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// Eight readings of the A/D converter (the high eight bits) written one
// after the other into a serial EEPROM with PUT, a 5 ms wait after each
// for the EEPROM's write, and read back with GET.
TEST(HelpNewUser, AnI2cLoggerWritesItsReadingsIntoTheEeprom) {
  const std::vector<std::string> program = {"DIM sample AS BYTE", "DIM place AS BYTE", "DIM back AS BYTE",
                                            "DIM bad AS BYTE",    "place = .0",        "bad = .0",
                                            "DO",
                                            "  READ 0, sample, 1",
                                            "  PUT place, sample",
                                            "  PAUSE 5000",
                                            "  GET place, back",
                                            "  IF back <> sample THEN INC bad",
                                            "  INC place",
                                            "LOOP UNTIL place = .8",
                                            "done:",
                                            "GOTO done"};
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p =
        qorsim::BuildBasicProgram(program, device, Scratch("logger" + device), Pages({"i2c", "adc-pcfg14"}));
    qorsim::I2cBus bus("RC3", "RC4");
    qorsim::MsspI2c mssp(bus);
    qorsim::I2cEeprom rom({2048, 16, 1, 3, 0}, 5'000);
    bus.AddDevice(rom);
    p.sim->Attach(bus);
    p.sim->Attach(mssp);
    qorsim::AdcConverter adc;
    p.sim->Attach(adc);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    for (int k = 0; k < 8; ++k) {
      // Each reading set as the program comes round to its READ.
      while (p.sim->Read(places.at("place")) != k && p.sim->Cycles() < 1'000'000) p.sim->Step();
      adc.SetValue(0, static_cast<uint16_t>(100 * k + 12));  // left justified: the high eight bits
    }
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 1'000'000), qorsim::StopReason::kReached);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(rom.At(static_cast<uint32_t>(k)), (100 * k + 12) >> 2) << "place " << k;
    EXPECT_EQ(p.sim->Read(places.at("bad")), 0);
  }
  std::filesystem::remove_all(Scratch(""));
}

// Key 1 turns the motor left, key D right, half a step each time the loop
// comes round; no key, no step.
TEST(HelpNewUser, AStepperTurnsAsTheKeypadSays) {
  const std::vector<std::string> program = {"DIM key AS BYTE", "MOTORON 1",
                                            "top:",
                                            "INPUT key",
                                            "IF key = '1' THEN",
                                            "  MOTORSTEP 1 LEFT HALF",
                                            "END IF",
                                            "IF key = 'D' THEN",
                                            "  MOTORSTEP 1 RIGHT HALF",
                                            "END IF",
                                            "GOTO top"};
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(program, device, Scratch("stepper" + device), Pages({"keypad", "motor"}));
    qorsim::KeyMatrix keys({"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"});
    p.sim->Attach(keys);
    // The patterns on RB0-RB3 while the sim runs to `until`, one per change.
    const auto patterns = [&p](uint64_t until) {
      std::vector<int> seen = {p.sim->ReadRegister("PORTB") & 0x0F};
      while (p.sim->Cycles() < until) {
        p.sim->Step();
        const int now = p.sim->ReadRegister("PORTB") & 0x0F;
        if (now != seen.back()) seen.push_back(now);
      }
      return seen;
    };
    patterns(50'000);
    EXPECT_EQ(patterns(150'000).size(), 1u) << "a step with no key";
    keys.Press(*p.sim, 0, 0);
    const std::vector<int> left = patterns(p.sim->Cycles() + 200'000);
    keys.Release(*p.sim);
    patterns(p.sim->Cycles() + 50'000);
    keys.Press(*p.sim, 3, 3);
    const std::vector<int> right = patterns(p.sim->Cycles() + 200'000);
    ASSERT_GE(left.size(), 8u);
    ASSERT_GE(right.size(), 8u);
    std::set<std::pair<int, int>> forward, backward;
    for (std::size_t k = 1; k < left.size(); ++k) forward.insert({left[k - 1], left[k]});
    for (std::size_t k = 1; k < right.size(); ++k) backward.insert({right[k], right[k - 1]});
    EXPECT_EQ(forward, backward) << "right is not left played backwards";
    EXPECT_EQ(forward.size(), 8u) << "eight half steps";
  }
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
