// The pages' examples and figures do on the simulator what the pages say
// (USART, LCD, PWM, A/D, COUNT, keypad, GP2, 1-Wire, SOUND, ON TIMER and
// TIMER OFF, FOR, the start-up code), and the assembler does what its page
// says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "adc_converter.h"
#include "basic_program.h"
#include "halvoren_runner.h"
#include "hex_image.h"
#include "pin_waveform.h"
#include "pins.h"
#include "serial_line.h"
#include "character_lcd.h"
#include "hardware_usart.h"
#include "key_matrix.h"
#include "one_wire_sensor.h"
#include "help_pages.h"
#include "serial_display.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using namespace helptest;

qorsim::BasicProgram BuildExample(const Example& e, const std::string& name) {
  return qorsim::BuildBasicProgram(e.lines, e.device, Scratch(name), SetupNamed(e.setup));
}

// "Ready", then each byte received sent back once: the example waits on the
// receive flag instead of copying the receive register again and again. Of
// three bytes at once the two the module holds are echoed, the third lost;
// on each chip the example names.
TEST(HelpRuns, UsartExampleEchoesEachReceivedByteOnce) {
  const Example e = ExampleOf("st_usart.html");
  ASSERT_EQ(e.setup, "usart");
  ASSERT_EQ(e.devices, (std::vector<std::string>{"16F877A", "18F452"}));
  for (const std::string& device : e.devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p =
        qorsim::BuildBasicProgram(e.lines, device, Scratch("usart" + device), SetupNamed(e.setup));
    qorsim::HardwareUsart usart;
    p.sim->Attach(usart);
    const auto sent = [&usart] { return std::string(usart.Sent().begin(), usart.Sent().end()); };
    p.sim->RunUntilCycle(100'000);
    EXPECT_EQ(sent(), "Ready\r\n");
    usart.Receive('A');
    p.sim->RunUntilCycle(200'000);
    usart.Receive('B');
    p.sim->RunUntilCycle(300'000);
    EXPECT_EQ(sent(), "Ready\r\nAB");
    for (char c : {'C', 'D', 'E'}) usart.Receive(c);
    p.sim->RunUntilCycle(400'000);
    usart.Receive('F');
    p.sim->RunUntilCycle(500'000);
    EXPECT_EQ(sent(), "Ready\r\nABCDF");
  }
  std::filesystem::remove_all(Scratch(""));
}

// The USART page: on the software line USART RECEIVE takes the byte whose
// start bit begins as it starts (the page's wait for the start bit in front
// of it), and gives the page's figure from an idle line after about a frame
// time; on each chip the page names for it.
TEST(HelpRuns, SoftwareUsartReceiveTakesAFrameOrGivesTheIdleFigure) {
  static const std::regex kIdle(R"re(<span class="soft-receive-idle">0x([0-9A-F]{2})</span>)re");
  const std::string html = ReadFile(kHelp / "st_usart.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kIdle));
  const int idle = std::stoi(m[1].str(), nullptr, 16);
  static const std::regex kWait(R"re(<code class="start-bit-wait">([^<]+)</code>)re");
  ASSERT_TRUE(std::regex_search(html, m, kWait));
  const std::string startBitWait = Unescape(m[1].str());
  struct Chip {
    const char* device;
    const char* setup;
    const char* pin;
  };
  constexpr double kBit = 4e6 / 4 / 9600;  // instruction cycles a bit at 4 MHz
  int n = 0;
  for (const Chip& chip : {Chip{"16F84A", "usart-soft", "RB1"}, Chip{"12F675", "usart-soft-gpio", "GP1"}}) {
    for (const bool frame : {false, true}) {
      SCOPED_TRACE(std::string(chip.device) + (frame ? ": a frame" : ": an idle line"));
      std::vector<std::string> lines = {"DIM ch AS BYTE", "ch = .0", "wait:", "USART RECEIVE ch", "done:", "GOTO done"};
      if (frame) lines.insert(lines.begin() + 3, std::regex_replace(startBitWait, std::regex("RB1"), chip.pin));
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, chip.device, Scratch("soft" + std::to_string(++n)),
                                                         SetupNamed(chip.setup));
      p.sim->Pins().SetInput(chip.pin, true);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_wait", 10'000), qorsim::StopReason::kReached);
      const uint64_t from = p.sim->Cycles();
      qorsim::PinWaveform line(chip.pin, frame ? qorsim::SerialFrameLevels({'A'}, from + 100, kBit)
                                               : qorsim::PinLevels{{from, true}});
      p.sim->Attach(line);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(20 * kBit)), qorsim::StopReason::kReached);
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("ch")), frame ? 'A' : idle);
      if (!frame) {
        EXPECT_GT(p.sim->Cycles() - from, static_cast<uint64_t>(9 * kBit)) << "it watched the line";
      }
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The page: a WORD is sent highest byte first.
TEST(HelpRuns, UsartSendsAWordHighestByteFirst) {
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(
      {"DIM wv AS WORD", "wv = 0x4142", "USART SEND wv", "done:", "GOTO done"}, "16F877A", Scratch("word"),
      SetupNamed("usart"));
  qorsim::HardwareUsart usart;
  p.sim->Attach(usart);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), "AB");
  std::filesystem::remove_all(Scratch(""));
}

// A number shown in digits: the page's example prints "Count 042".
TEST(HelpRuns, LcdExampleShowsTheNumberInDigits) {
  const Example e = ExampleOf("st_lcd.html");
  ASSERT_EQ(e.setup, "lcd");
  qorsim::BasicProgram p = BuildExample(e, "lcd");
  // The page's set-up: four data lines on RD4-RD7, RS on RB0, E on RB2, 4 MHz.
  qorsim::CharacterLcd lcd(qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4), 1.0);
  p.sim->Attach(lcd);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3'000'000), qorsim::StopReason::kReached);
  EXPECT_EQ(lcd.Line(1), "Count 042");
  std::filesystem::remove_all(Scratch(""));
}

// The 1-Wire page: DS1820IN leaves the byte and the sign the page gives for
// each reading, and the example shows each reading it names, sign and
// degrees. The sensor sends half degrees in two's complement.
TEST(HelpRuns, TheOneWirePageCodesAndShowsTheTemperatureWithItsSign) {
  static const std::regex kFigure(R"re(<span\s+class="one-wire-(byte|shows)"\s+data-reading="(-?\d+(?:\.5)?)">([^<]+)</span>)re");
  const std::string html = ReadFile(kHelp / "st_one_wire.html");
  const Example e = ExampleOf("st_one_wire.html");
  std::set<std::string> kinds;
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kFigure); it != std::sregex_iterator(); ++it) {
    const bool shows = (*it)[1].str() == "shows";
    kinds.insert((*it)[1].str());
    const double degrees = std::stod((*it)[2].str());
    const int halves = static_cast<int>(std::lround(2 * degrees));
    for (const std::string& device : e.devices) {
      SCOPED_TRACE(device + " at " + (*it)[2].str());
      const std::vector<std::string> alone = {"DIM t AS BYTE", "DIM neg AS BIT", "DS1820IN t, neg", "done:", "GOTO done"};
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(shows ? e.lines : alone, device,
                                                         Scratch("onewire" + std::to_string(++n)), SetupNamed(e.setup));
      qorsim::OneWireSensor sensor("RC0", 4e6);
      sensor.SetTemperature(static_cast<uint8_t>(halves & 0xFF), static_cast<uint8_t>((halves >> 8) & 0xFF));
      p.sim->Attach(sensor);
      qorsim::CharacterLcd lcd(qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4), 1.0);
      p.sim->Attach(lcd);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20'000'000), qorsim::StopReason::kReached);
      EXPECT_EQ(sensor.Conversions(), 1);
      if (shows) {
        EXPECT_EQ(lcd.Line(1), (*it)[3].str());
        continue;
      }
      const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
      EXPECT_EQ(p.sim->Read(places.at("t")), std::stoi((*it)[3].str()));
      const std::optional<qorsim::BitPlace> sign = qorsim::DefinedBit(p.asmLines, "neg");
      ASSERT_TRUE(sign);
      EXPECT_EQ((p.sim->Read(sign->address) >> sign->bit) & 1, degrees < 0 ? 1 : 0);
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"byte", "shows"}));
  std::filesystem::remove_all(Scratch(""));
}

// The PWM page: the duty counts quarter steps of timer 2, so the period is
// 4 x (PR2 + 1) of them; the example's 2000 Hz at 4 MHz is 500 steps, and
// its duty of .128 is 128 of them.
TEST(HelpRuns, PwmExampleDutyIsInStepsOfItsPeriod) {
  const Example e = ExampleOf("st_pwm.html");
  ASSERT_EQ(e.setup, "pwm");
  std::vector<std::string> lines(e.lines.begin(), e.lines.begin() + 4);  // up to PWMON
  lines.insert(lines.end(), {"done:", "GOTO done"});
  qorsim::BasicProgram p =
      qorsim::BuildBasicProgram(lines, e.device, Scratch("pwm"), SetupNamed(e.setup));
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  const int steps = 4 * (p.sim->ReadRegister("PR2") + 1);
  const int duty = p.sim->ReadRegister("CCPR1L") * 4 + ((p.sim->ReadRegister("CCP1CON") >> 4) & 3);
  EXPECT_EQ(steps, 500);
  EXPECT_EQ(duty, 128);
  std::filesystem::remove_all(Scratch(""));
}

// The language page's complete program counts presses: a press held for
// 120 ms counts once, and the next press counts again.
TEST(HelpRuns, TheCompleteProgramCountsEachPressOnce) {
  const std::vector<Example> all = Examples();
  const auto e = std::find_if(all.begin(), all.end(), [](const Example& x) {
    return x.page == "language.html" && std::any_of(x.lines.begin(), x.lines.end(), [](const std::string& l) {
             return l.find("INC presses") != std::string::npos;
           });
  });
  ASSERT_NE(e, all.end());
  qorsim::BasicProgram p = BuildExample(*e, "presses");
  const uint32_t presses = qorsim::CblockAddresses(p.asmLines).at("presses");
  auto& button = p.sim->Pins();
  button.SetInput("RB1", true);
  uint64_t at = 10'000;  // 4 MHz: one cycle a microsecond
  for (const auto& [held, count] : {std::pair{120'000, 1}, std::pair{30'000, 2}}) {
    p.sim->RunUntilCycle(at);
    button.SetInput("RB1", false);
    p.sim->RunUntilCycle(at += held);
    button.SetInput("RB1", true);
    p.sim->RunUntilCycle(at += 100'000);
    EXPECT_EQ(p.sim->Read(presses), count) << "after a press of " << held << " us";
    EXPECT_EQ(p.sim->ReadRegister("PORTA") & 0x0F, count);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The PWM page in software: the period in microseconds, split into the
// resolution's steps; the pin high and low for the page's times, within 1 %
// (the loop around the statement adds a few cycles), on each chip it names.
void ExpectSoftPwmTimes(const std::string& device, const std::string& pin) {
  static const std::regex kTime(R"re(<span class="soft-pwm"\s+data-level="(high|low)">([\d,]+)</span>)re");
  const std::string html = ReadFile(kHelp / "st_pwm.html");
  std::map<bool, double> times;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTime); it != std::sregex_iterator(); ++it)
    times[(*it)[1].str() == "high"] = std::stod(std::regex_replace((*it)[2].str(), std::regex(","), ""));
  ASSERT_EQ(times.size(), 2u);
  const Example e = ExampleOf("st_pwm.html", 1);
  ASSERT_EQ(e.setup, "pwm-soft");
  std::vector<std::string> lines;
  for (const std::string& line : e.lines) lines.push_back(std::regex_replace(line, std::regex("RB0"), pin));
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("softpwm" + device), SetupNamed(e.setup));
  p.sim->RunUntilCycle(50'000);  // 4 MHz: a microsecond a cycle
  const auto changes = p.sim->Pins().History(pin);
  ASSERT_GE(changes.size(), 6u);
  for (std::size_t k = 2; k < changes.size(); ++k) {
    const double held = static_cast<double>(changes[k].first - changes[k - 1].first);
    const double expected = times[changes[k - 1].second];
    EXPECT_NEAR(held, expected, expected / 100) << (changes[k - 1].second ? "high" : "low") << " at change " << k;
  }
  std::filesystem::remove_all(Scratch(""));
}

TEST(HelpRuns, SoftwarePwmHoldsThePinForThePagesTimes) {
  ExpectSoftPwmTimes("16F84A", "RB0");
}

// The same on the 12F675's GPIO pins, which the page says take it too.
TEST(HelpRuns, SoftwarePwmHoldsAGpioPinForThePagesTimes) {
  ExpectSoftPwmTimes("12F675", "GP0");
}

// The PWM page in software: a duty of the resolution or more holds the
// starting level (high) for whole periods, and 0 the other level.
TEST(HelpRuns, SoftwarePwmAtFullOrNoDutyHoldsTheLevelThePageSays) {
  const auto held = [] {
    static const std::regex kHeld(R"re(<span class="soft-pwm-held" data-duty="(\d+)" data-level="(high|low)">)re");
    const std::string html = ReadFile(kHelp / "st_pwm.html");
    std::vector<std::pair<std::string, bool>> cases;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kHeld); it != std::sregex_iterator(); ++it)
      cases.emplace_back((*it)[1].str(), (*it)[2].str() == "high");
    return cases;
  }();
  ASSERT_EQ(held.size(), 3u);
  const Example e = ExampleOf("st_pwm.html", 1);
  for (const auto& [duty, high] : held) {
    SCOPED_TRACE("duty " + duty);
    std::vector<std::string> lines;
    for (const std::string& line : e.lines) lines.push_back(line == "d = .30" ? "d = ." + duty : line);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, e.device, Scratch("pwmheld" + duty), SetupNamed(e.setup));
    ASSERT_TRUE(p.sim);
    p.sim->RunUntilCycle(10'000);  // past the start-up and the first period
    const std::size_t before = p.sim->Pins().History("RB0").size();
    p.sim->RunUntilCycle(60'000);  // five periods of 10 ms at 4 MHz
    EXPECT_EQ(p.sim->Pins().History("RB0").size(), before) << "the pin changed";
    EXPECT_EQ(p.sim->Pins().Level("RB0"), high);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The language page on the start-up code: port B's pull-ups on (RBPU 0),
// timer 0 overflowing every so many cycles, and the program starting again
// after its last line, on each chip it names.
TEST(HelpRuns, TheStartUpCodeDoesWhatTheLanguagePageSays) {
  static const std::regex kTick(
      R"re(<span class="timer0-tick" data-device="([^"]+)" data-start="([^"]*)">([\d,]+)</span>)re");
  const std::string html = ReadFile(kHelp / "language.html");
  ASSERT_NE(html.find("<span class=\"pull-ups\">"), std::string::npos);
  ASSERT_NE(html.find("<span class=\"starts-again\">"), std::string::npos);
  int chips = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTick); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str();
    const std::string start = (*it)[2].str();
    const uint64_t tick = std::stoull(std::regex_replace((*it)[3].str(), std::regex(","), ""));
    const bool eighteen = device.rfind("18F", 0) == 0;
    SCOPED_TRACE(device);
    ++chips;
    qorsim::BasicProgram ends =
        qorsim::BuildBasicProgram({"TRISB = .0", "TOGGLE RB0"}, device, Scratch("ends" + device));
    ends.sim->RunUntilCycle(10'000);
    EXPECT_GE(ends.sim->Pins().History("RB0").size(), 3u) << "the program did not start again";
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"done:", "GOTO done"}, device, Scratch("stays" + device));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 10'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister(eighteen ? "INTCON2" : "OPTION_REG") & 0x80, 0) << "RBPU";
    if (!start.empty()) {  // stopped until the page's line starts it
      const uint8_t before = p.sim->ReadRegister("TMR0L");
      p.sim->RunUntilCycle(p.sim->Cycles() + 1'000);
      EXPECT_EQ(p.sim->ReadRegister("TMR0L"), before);
      p = qorsim::BuildBasicProgram({start, "done:", "GOTO done"}, device, Scratch("started" + device));
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 10'000), qorsim::StopReason::kReached);
    }
    // Two overflows of timer 0 in a row, from its flag.
    const char* flagRegister = "INTCON";
    std::vector<uint64_t> overflows;
    p.sim->WriteRegister(flagRegister, p.sim->ReadRegister(flagRegister) & ~0x04);
    while (overflows.size() < 2 && p.sim->Cycles() < 10'000 + 3 * tick) {
      p.sim->Step();
      if (p.sim->ReadRegister(flagRegister) & 0x04) {
        overflows.push_back(p.sim->Cycles());
        p.sim->WriteRegister(flagRegister, p.sim->ReadRegister(flagRegister) & ~0x04);
      }
    }
    ASSERT_EQ(overflows.size(), 2u);
    EXPECT_NEAR(static_cast<double>(overflows[1] - overflows[0]), static_cast<double>(tick), 2.0);
  }
  EXPECT_EQ(chips, 2);
  std::filesystem::remove_all(Scratch(""));
}

// The variables page: "DIM table(N) AS BYTE declares <count> bytes,
// table(0) to table(last)". Every element from 0 to the last is a byte of
// its own, and none of them is a variable declared beside the array.
TEST(HelpRuns, AnArrayHoldsTheElementsTheVariablesPageCounts) {
  static const std::regex kSentence(
      R"re(<code>DIM (\w+)\((\d+)\) AS BYTE</code> declares (\w+) bytes,\s*<code>\1\(0\)</code> to <code>\1\((\d+)\)</code>)re");
  const std::string html = ReadFile(kHelp / "variables.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kSentence));
  const std::string name = m[1].str();
  const int declared = std::stoi(m[2].str());
  const int last = std::stoi(m[4].str());
  static const std::map<std::string, int> kCounts = {{"nine", 9}, {"ten", 10}, {"eleven", 11}, {"twelve", 12}};
  ASSERT_TRUE(kCounts.count(m[3].str())) << m[3].str();
  EXPECT_EQ(kCounts.at(m[3].str()), last + 1) << "the count and the indexes disagree";
  ASSERT_EQ(last, declared) << "the last index the page names";
  std::vector<std::string> lines = {"DIM before AS BYTE", "DIM " + name + "(" + std::to_string(declared) + ") AS BYTE",
                                    "DIM after AS BYTE", "before = .200", "after = .201"};
  for (int k = 0; k <= last; ++k) lines.push_back(name + "(" + std::to_string(k) + ") = ." + std::to_string(k + 1));
  lines.insert(lines.end(), {"done:", "GOTO done"});
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, "16F877A", Scratch("array"));
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
  const uint32_t first = places.at(name);
  for (int k = 0; k <= last; ++k) EXPECT_EQ(p.sim->Read(first + static_cast<uint32_t>(k)), k + 1) << name << "(" << k << ")";
  EXPECT_EQ(p.sim->Read(places.at("before")), 200);
  EXPECT_EQ(p.sim->Read(places.at("after")), 201);
  for (const char* other : {"before", "after"}) {
    const uint32_t at = places.at(other);
    EXPECT_FALSE(at >= first && at <= first + static_cast<uint32_t>(last)) << other << " lies inside the array";
  }
  std::filesystem::remove_all(Scratch(""));
}

// The READ page: with a new project's left justification, a WORD reads the
// ten bits times 64; its figures are a reading and the WORD it gives.
TEST(HelpRuns, ReadIntoAWordGivesTheFigureTheReadPageStates) {
  static const std::regex kFigure(R"re(data-device="([^"]+)" data-reading="(\d+)" data-word="0x([0-9A-F]+)")re");
  const std::string html = ReadFile(kHelp / "st_read.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kFigure));
  const std::string device = m[1].str();
  const int reading = std::stoi(m[2].str());
  const int word = std::stoi(m[3].str(), nullptr, 16);
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(
      {"DIM level AS WORD", "READ 0, level", "done:", "GOTO done"}, device, Scratch("read"),
      [](veldrano::ProjectModel& m) {
        SetupNamed("adc-pcfg14")(m);  // AN0 analog on a 16F877A or 18F452
        m.PinoutSettings.Adfm = 0;   // as a new project has it
        veldrano::MemoryMessageBox messages;
        ASSERT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
      });
  qorsim::AdcConverter adc;
  adc.SetValue(0, static_cast<uint16_t>(reading));
  p.sim->Attach(adc);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  ASSERT_EQ(adc.Conversions().size(), 1u);
  const uint32_t level = qorsim::CblockAddresses(p.asmLines).at("level");
  EXPECT_EQ(p.sim->Read(level) + 256 * p.sim->Read(level + 1), word);
  std::filesystem::remove_all(Scratch(""));
}

// The SOUND page: a long tone plays the whole periods of the length the chip
// makes that fit into its duration; its figure is a statement, the periods
// it plays and their length in microseconds at 4 MHz, counted as the pin's
// rises and falls and measured between rises, on each chip it names.
TEST(HelpRuns, ALongSoundPlaysThePeriodsTheSoundPageCounts) {
  static const std::regex kFigure(
      R"re(<span class="tone" data-device="([^"]+)" data-periods="(\d+)" data-period="(\d+)"><code>SOUND (\w+) (\d+) (\d+)</code>)re");
  const std::string html = ReadFile(kHelp / "st_sound.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kFigure));
  const std::size_t periods = std::stoul(m[2].str());
  const uint64_t period = std::stoull(m[3].str());
  const std::string pin = m[4].str();
  ASSERT_GT(periods, 255u) << "the figure is a long tone";
  std::istringstream chips(m[1].str());
  for (std::string device; chips >> device;) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"TRISB = .0", "PORTB = .0", "SOUND " + pin + " " + m[5].str() + " " + m[6].str(), "done:", "GOTO done"},
        device, Scratch("sound_" + device));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2 * std::stoull(m[6].str())), qorsim::StopReason::kReached);
    std::size_t rises = 0, falls = 0;
    std::vector<uint64_t> risesAt;
    for (const auto& [cycle, level] : p.sim->Pins().History(pin)) {
      ++(level ? rises : falls);
      if (level) risesAt.push_back(cycle);
    }
    EXPECT_EQ(rises, periods);
    EXPECT_EQ(falls, periods);
    // 4 MHz: one microsecond per instruction cycle; every period as the page
    // gives it, those where the second counter steps too.
    for (std::size_t k = 1; k < risesAt.size(); ++k) EXPECT_EQ(risesAt[k] - risesAt[k - 1], period) << "period " << k;
  }
  std::filesystem::remove_all(Scratch(""));
}

// The SOUND page's tone table plays its three notes in turn, 200 ms each,
// at the half periods the page's rule gives (half a second over the
// frequency, rounded), on each chip it names.
TEST(HelpRuns, TheToneTablePlaysItsNotesInTurn) {
  const Example e = ExampleOf("st_sound.html", 1);
  ASSERT_FALSE(e.devices.empty());
  for (const std::string& device : e.devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(e.lines, device, Scratch("tones" + device));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 1'000'000), qorsim::StopReason::kReached);
    std::vector<std::pair<uint64_t, uint64_t>> notes;  // (period, cycles played)
    uint64_t last = 0;
    for (const auto& [cycle, level] : p.sim->Pins().History("RB0")) {
      if (!level) continue;
      if (last != 0) {
        const uint64_t period = cycle - last;
        if (notes.empty() || notes.back().first != period) notes.push_back({period, 0});
        notes.back().second += period;
      }
      last = cycle;
    }
    std::vector<uint64_t> periods;
    for (const auto& [period, played] : notes) {
      if (played < 100'000) continue;  // the step between two notes
      periods.push_back(period);
      EXPECT_NEAR(static_cast<double>(played), 200'000.0, 2.0 * static_cast<double>(period));
    }
    EXPECT_EQ(periods, (std::vector<uint64_t>{2 * 1908, 2 * 1515, 2 * 1276}));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The TIMER page's table: on each chip, ON TIMER of a time at 4 MHz gives
// the message 28 with the figure the row shows, and the statement runs at
// the two gaps the row gives, in turn, measured on the simulator between
// the pin's changes.
TEST(HelpRuns, OnTimerRunsItsStatementAtThePeriodsTheTimerPageMeasured) {
  static const std::regex kRow(
      R"re(<tr data-device="([^"]+)"><td>[^<]*</td><td><code>(ON TIMER \d+ TOGGLE (\w+))</code></td><td>\(([+-]\d+)\)</td><td>([\d,]+) and ([\d,]+) in turn</td></tr>)re");
  const auto number = [](const std::string& cell) { return std::stoull(std::regex_replace(cell, std::regex(","), "")); };
  const std::string html = ReadFile(kHelp / "st_timer.html");
  int rows = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    ++rows;
    const std::string device = (*it)[1].str(), line = (*it)[2].str(), pin = (*it)[3].str(), figure = (*it)[4].str();
    const std::set<uint64_t> periods = {number((*it)[5].str()), number((*it)[6].str())};
    SCOPED_TRACE(device + ": " + line);
    const std::vector<std::string> lines = {"TRISB = .0", "PORTB = .0", line, "TIMER ON", "top:", "GOTO top"};
    const Compiled compiled = CompileLines(lines, device, "");
    bool said = false;
    for (std::size_t i = 0; i < compiled.texts.size(); ++i)
      said = said || (compiled.lines[i] == 2L && compiled.texts[i].find("(" + figure + ")") != std::string::npos);
    EXPECT_TRUE(said) << "the compile says\n" << compiled.Report();
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("timer" + std::to_string(rows)));
    constexpr std::size_t kChanges = 7;
    p.sim->RunUntilCycle(*periods.rbegin() * (kChanges + 1));
    const auto changes = p.sim->Pins().History(pin);
    ASSERT_GE(changes.size(), kChanges);
    std::set<uint64_t> gaps;
    for (std::size_t k = 1; k < kChanges; ++k) {
      const uint64_t gap = changes[k].first - changes[k - 1].first;
      gaps.insert(gap);
      if (k > 1) {
        EXPECT_NE(gap, changes[k - 1].first - changes[k - 2].first) << "not in turn at " << k;
      }
    }
    EXPECT_EQ(gaps, periods);
  }
  EXPECT_GE(rows, 4);
  std::filesystem::remove_all(Scratch(""));
}

// The TIMER page: after TIMER OFF the statement of ON TIMER runs no more,
// while timer 0 counts on, on each chip the page names (the 18F452 with its
// Timer page as a new project has it).
TEST(HelpRuns, TimerOffStopsTheStatementAndLeavesTimer0CountingAsTheTimerPageSays) {
  static const std::regex kOff(R"re(<span class="timer-off" data-devices="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "st_timer.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kOff));
  std::istringstream devices(m[1].str());
  for (std::string device; devices >> device;)
  for (const char* period : {"1", "100"}) {
    SCOPED_TRACE(device + " ON TIMER " + period);
    const std::string timer = device == "18F452" ? "TMR0L" : "TMR0";
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM t AS BYTE", "DIM t0 AS BYTE", "DIM t1 AS BYTE", "t = .0", std::string("ON TIMER ") + period + " INC t",
         "TIMER ON", "PAUSE 250000", "TIMER OFF", "off:", "t0 = " + timer, "PAUSE 250000", "t1 = " + timer, "done:",
         "GOTO done"},
        device, Scratch("off" + device + period));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_off", 1'000'000), qorsim::StopReason::kReached);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    const int runs = p.sim->Read(places.at("t"));
    EXPECT_GT(runs, 0) << "the statement never ran";
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 1'000'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Read(places.at("t")), runs) << "the statement ran after TIMER OFF";
    EXPECT_NE(p.sim->Read(places.at("t0")), p.sim->Read(places.at("t1"))) << "timer 0 stood still";
  }
  std::filesystem::remove_all(Scratch(""));
}

// The Interrupts page: ON TIMER 1 beside a SOUND of 200 ms counts the share
// of the elapsed milliseconds the page gives for the tone's pitch, on each
// chip it names; with TIMER OFF and TIMER ON around the SOUND it counts
// nothing during the tone, which lasts its duration, and the whole of them
// after it.
TEST(HelpRuns, OnTimerBesideASoundCountsTheShareTheInterruptsPageGives) {
  static const std::regex kShare(
      R"re(<span class="timer-beside-sound" data-devices="([^"]+)" data-hz="(\d+)" data-low="(\d+)" data-high="(\d+)">)re");
  static const std::regex kApart(R"re(<span class="timer-apart" data-devices="([^"]+)">)re");
  const std::string html = ReadFile(kHelp / "interrupts.html");
  struct Case {
    std::string devices;
    std::string hz;
    double low = 0, high = 0;  // percent of the elapsed milliseconds; none: TIMER OFF around the tone
    bool apart = false;
  };
  std::vector<Case> cases;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kShare); it != std::sregex_iterator(); ++it)
    cases.push_back({(*it)[1].str(), (*it)[2].str(), std::stod((*it)[3].str()), std::stod((*it)[4].str())});
  ASSERT_GE(cases.size(), 3u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kApart));
  cases.push_back({m[1].str(), "3000", 0, 0, true});
  constexpr uint64_t kDuration = 200'000;  // cycles and microseconds at 4 MHz
  int n = 0;
  for (const Case& c : cases) {
    std::istringstream devices(c.devices);
    for (std::string device; devices >> device;) {
      SCOPED_TRACE(device + " beside SOUND at " + c.hz + " Hz" + (c.apart ? ", TIMER OFF around it" : ""));
      const bool gp = device == "12F675";
      std::vector<std::string> lines = {"DIM ticks AS WORD", "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON",
                                        "PAUSE 3000", "play:"};
      if (c.apart) lines.push_back("TIMER OFF");
      lines.push_back(std::string("SOUND ") + (gp ? "GP0 " : "RB0 ") + c.hz + " " + std::to_string(kDuration));
      if (c.apart) lines.push_back("TIMER ON");
      lines.insert(lines.end(), {"played:", "PAUSE 100000", "done:", "GOTO done"});
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("beside_sound" + std::to_string(++n)),
                                                         [gp](veldrano::ProjectModel& m) { m.PinDirection[gp ? 0 : 1][0] = 0; });
      if (gp) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
      const auto ticks = [&] { return p.sim->Read(places.at("ticks")) + 256u * p.sim->Read(places.at("ticks") + 1); };
      // The share of the milliseconds from `cycles` on that ON TIMER counted.
      const auto shareTo = [&](const char* label, uint64_t& cycles, uint32_t& counted) {
        EXPECT_EQ(p.sim->RunUntilLabel(label, 1'000'000), qorsim::StopReason::kReached) << label;
        const double share = 100.0 * (ticks() - counted) * 1000.0 / static_cast<double>(p.sim->Cycles() - cycles);
        cycles = p.sim->Cycles();
        counted = ticks();
        return share;
      };
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_play", 100'000), qorsim::StopReason::kReached);
      uint64_t cycles = p.sim->Cycles();
      uint32_t counted = ticks();
      const uint64_t start = cycles;
      const double during = shareTo("LABEL_played", cycles, counted);
      if (c.apart) {
        EXPECT_EQ(during, 0.0);
        EXPECT_NEAR(static_cast<double>(cycles - start), kDuration, kDuration / 100.0) << "the tone's length";
      } else {
        // The page gives whole percents.
        EXPECT_GE(std::round(during), c.low);
        EXPECT_LE(std::round(during), c.high);
      }
      // After the tone, ON TIMER 1's period of a little over 1 ms.
      EXPECT_GE(shareTo("LABEL_done", cycles, counted), 97.0) << "after the tone";
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The TIMER page's table of periods: each row's line, in the page's program,
// gives the row's message and toggles its pin at the row's two periods in turn.
TEST(HelpRuns, OnTimerRunsAtThePeriodsTheTimerPagesTableGives) {
  static const std::regex kRow(
      R"re(<tr data-device="([^"]+)"><td>[^<]*</td><td><code>([^<]+)</code></td><td>\(\+(\d+)\)</td><td>([\d,]+) and ([\d,]+) in turn</td></tr>)re");
  const std::string html = ReadFile(kHelp / "st_timer.html");
  const std::size_t table = html.find("<table class=\"timer-periods\">");
  ASSERT_NE(table, std::string::npos);
  const std::string rowsText = html.substr(table, html.find("</table>", table) - table);
  const auto Number = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stoull(text);
  };
  int rows = 0;
  for (auto it = std::sregex_iterator(rowsText.begin(), rowsText.end(), kRow); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str();
    const std::string line = (*it)[2].str();
    SCOPED_TRACE(device + ": " + line);
    const std::vector<std::string> lines = {"TRISB = .0", "PORTB = .0", line, "TIMER ON", "top:", "GOTO top"};
    const Compiled c = CompileLines(lines, device, "");
    EXPECT_TRUE(c.Clean()) << c.Report();
    EXPECT_NE(c.Report().find("2 - (+" + (*it)[3].str() + ") "), std::string::npos) << c.Report();
    const uint64_t first = Number((*it)[4].str());
    const uint64_t second = Number((*it)[5].str());
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("period" + std::to_string(++rows)));
    p.sim->RunUntilCycle(8 * std::max(first, second));
    const auto toggles = p.sim->Pins().History("RB0");
    ASSERT_GE(toggles.size(), 6u);
    std::set<uint64_t> periods;
    for (std::size_t i = 2; i < toggles.size(); ++i) periods.insert(toggles[i].first - toggles[i - 1].first);
    EXPECT_EQ(periods, (std::set<uint64_t>{first, second}));
    for (std::size_t i = 3; i < toggles.size(); ++i)
      EXPECT_NE(toggles[i].first - toggles[i - 1].first, toggles[i - 1].first - toggles[i - 2].first) << "not in turn";
  }
  EXPECT_EQ(rows, 5);
  std::filesystem::remove_all(Scratch(""));
}

// The TIMER page's cost table: on each chip, PAUSE 50000 beside ON TIMER 10
// takes longer than without it by the share the row gives (within two points).
TEST(HelpRuns, OnTimerLengthensAPauseAsTheTimerPagesTableSays) {
  static const std::regex kRow(R"re(<tr data-device="([^"]+)"><td>[^<]*</td><td>(\d+)&nbsp;%</td></tr>)re");
  const std::string html = ReadFile(kHelp / "st_timer.html");
  const std::size_t table = html.find("<table class=\"timer-cost\">");
  ASSERT_NE(table, std::string::npos);
  const std::string rowsText = html.substr(table, html.find("</table>", table) - table);
  int rows = 0;
  for (auto it = std::sregex_iterator(rowsText.begin(), rowsText.end(), kRow); it != std::sregex_iterator(); ++it) {
    ++rows;
    const std::string device = (*it)[1].str();
    SCOPED_TRACE(device);
    std::map<bool, double> took;
    for (const bool timed : {false, true}) {
      std::vector<std::string> lines = {"DIM x AS BYTE", "before:", "PAUSE 50000", "after:", "GOTO after"};
      if (timed) lines.insert(lines.begin() + 1, {"ON TIMER 10 INC x", "TIMER ON"});
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(lines, device, Scratch("cost" + device + (timed ? "on" : "off")));
      // The factory's oscillator calibration in the last word, which start-up calls.
      if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_before", 100'000), qorsim::StopReason::kReached);
      const uint64_t from = p.sim->Cycles();
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_after", 1'000'000), qorsim::StopReason::kReached);
      took[timed] = static_cast<double>(p.sim->Cycles() - from);
    }
    EXPECT_NEAR((took[true] / took[false] - 1) * 100, std::stod((*it)[2].str()), 2.0);
  }
  EXPECT_EQ(rows, 5);
  std::filesystem::remove_all(Scratch(""));
}

// The building page: a program that declares an array gets name_macro.inc,
// included by its .ASM, empty when its arrays are reached by constant
// indexes only and holding macros when one is reached by a variable.
TEST(HelpRuns, TheArrayMacroFileIsWrittenAsTheBuildingPageSays) {
  static const std::regex kCode(
      R"re(<code class="macro-file" data-before="([^"]+)" data-empty="(yes|no)">([^<]+)</code>)re");
  const std::string html = ReadFile(kHelp / "building.html");
  std::set<std::string> kinds;
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kCode); it != std::sregex_iterator(); ++it) {
    std::vector<std::string> lines;
    std::istringstream before((*it)[1].str());
    for (std::string line; std::getline(before, line, '|');) lines.push_back(line);
    lines.push_back(Unescape((*it)[3].str()));
    SCOPED_TRACE(lines.back());
    const bool empty = (*it)[2].str() == "yes";
    kinds.insert((*it)[2].str());
    const qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, "16F877A", Scratch("macro" + std::to_string(++n)));
    const auto file = p.asmFile.parent_path() / (p.asmFile.stem().string() + "_macro.inc");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file) == 0, empty);
    const std::string included = file.filename().string();
    EXPECT_TRUE(std::any_of(p.asmLines.begin(), p.asmLines.end(), [&](const std::string& l) {
      return l.find("#include") != std::string::npos && l.find(included) != std::string::npos;
    })) << "the .ASM does not include " << included;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"yes", "no"}));
  std::filesystem::remove_all(Scratch(""));
}

// The display page: each example, on each chip it names, shows on the
// module the digits the page says (segment patterns read back as 0-F).
TEST(HelpRuns, TheDisplayExamplesShowTheDigitsThePageSays) {
  static const std::regex kShows(R"re(<span class="display-shows" data-example="(\d+)">([0-9A-F]{4})</span>)re");
  const std::string html = ReadFile(kHelp / "st_display.html");
  int shown = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kShows); it != std::sregex_iterator(); ++it) {
    ++shown;
    const Example e = ExampleOf("st_display.html", std::stoul((*it)[1].str()));
    ASSERT_EQ(e.setup, "display");
    for (const std::string& device : e.devices) {
      SCOPED_TRACE(device + ": " + e.lines.back());
      std::vector<std::string> lines = e.lines;
      lines.insert(lines.end(), {"done:", "GOTO done"});
      qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("display" + std::to_string(shown) + device),
                                                         SetupNamed(e.setup));
      qorsim::SerialDisplay display("RB0", "RB1", "RB2");
      p.sim->Attach(display);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 2'000'000), qorsim::StopReason::kReached);
      ASSERT_EQ(display.Frames().size(), 1u);
      std::string digits;
      for (uint8_t pattern : display.Frames()[0].digits) {
        const int digit = qorsim::SevenSegmentDigit(pattern);
        digits += digit < 0 ? '?' : "0123456789ABCDEF"[digit];
      }
      EXPECT_EQ(digits, (*it)[2].str());
    }
  }
  EXPECT_EQ(shown, 2);
  std::filesystem::remove_all(Scratch(""));
}

// The interrupts page: an example whose SUB's interrupt is only ticked (the
// program enables nothing itself) runs its handler once every so many
// instruction cycles, on each chip it names: the start-up code enabled it.
TEST(HelpRuns, ATickedInterruptRunsItsHandlerAsTheInterruptsPageSays) {
  static const std::regex kRuns(R"re(<span class="handler-runs" data-example="(\d+)" data-cycles="(\d+)">)re");
  const std::string html = ReadFile(kHelp / "interrupts.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kRuns));
  const Example e = ExampleOf("interrupts.html", std::stoul(m[1].str()));
  const uint64_t cycles = std::stoull(m[2].str());
  ASSERT_FALSE(e.devices.empty());
  for (const std::string& device : e.devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(e.lines, device, Scratch("ticks" + device), SetupNamed(e.setup));
    const uint32_t ticks = qorsim::CblockAddresses(p.asmLines).at("ticks");
    // Within the first period none, then one more at each period.
    for (uint64_t k = 1; k <= 4; ++k) {
      p.sim->RunUntilCycle(k * cycles - 200);
      EXPECT_EQ(p.sim->Read(ticks), k - 1) << "before period " << k;
      p.sim->RunUntilCycle(k * cycles + 200);
      EXPECT_EQ(p.sim->Read(ticks), k) << "after period " << k;
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The assembler page's command line, run on the first program's generated
// source alone in a folder, writes the files the page names and ends with
// the exit code it gives.
TEST(HelpRuns, TheAssemblerPagesCommandWritesTheFilesItNames) {
  static const std::regex kCommand(R"re(<pre class="command" data-example="([^"]+)">halvoren ([^<]*) (\w+)\.ASM</pre>)re");
  static const std::regex kWrites(R"re(<code class="writes">([^<]+)</code>)re");
  static const std::regex kExit(R"re(<span class="exit-code">(\d+)</span>)re");
  const std::string html = ReadFile(kHelp / "assembler.html");
  std::smatch command, exit;
  ASSERT_TRUE(std::regex_search(html, command, kCommand));
  ASSERT_TRUE(std::regex_search(html, exit, kExit));
  const Example e = ExampleOf(command[1].str());
  const qorsim::BasicProgram built = qorsim::BuildBasicProgram(e.lines, e.device, Scratch("built"));
  const auto folder = Scratch("by_hand");
  std::filesystem::create_directories(folder);
  const std::string name = command[3].str();
  std::filesystem::copy_file(built.asmFile, folder / (name + ".ASM"));
  const std::string include = "P" + e.device + ".inc";
  std::filesystem::copy_file(built.asmFile.parent_path() / include, folder / include);
  std::vector<std::string> options;
  std::istringstream words(command[2].str());
  for (std::string word; words >> word;) options.push_back(word);
  const qorsim::Assembly run = qorsim::RunHalvoren(folder / (name + ".ASM"), options);
  EXPECT_EQ(run.exitCode, std::stoi(exit[1].str())) << run.output;
  std::set<std::string> named;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kWrites); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1].str());
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) written.insert(entry.path().filename().string());
  written.erase(name + ".ASM");
  written.erase(include);
  EXPECT_EQ(written, named);
  std::filesystem::remove_all(Scratch(""));
}

// <pre class="halvoren-source" data-file="s.asm">: Halvoren run with /q on
// that source stops with exit code 1, its error file holds data-says and it
// prints data-prints (when given) and "Errors Found." (data-result, when
// given); with data-only the error file holds one diagnostic, data-says';
// data-errors is the number of errors it holds, data-line the source line
// of the first;
// data-beside names a file of one assembler line the source reads,
// data-folder an empty folder beside it that stays.
TEST(HelpRuns, EverySourceTheAssemblerPageShowsStopsItAsThePageSays) {
  static const std::regex kSource(R"re(<pre class="halvoren-source"([^>]*)>([^<]*)</pre>)re");
  static const std::regex kAttribute(R"re(data-([a-z]+)="([^"]*)")re");
  const std::string html = ReadFile(kHelp / "assembler.html");
  int shown = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kSource); it != std::sregex_iterator(); ++it) {
    ++shown;
    std::map<std::string, std::string> data;
    const std::string attributes = (*it)[1].str();
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), kAttribute); a != std::sregex_iterator();
         ++a)
      data[(*a)[1].str()] = Unescape((*a)[2].str());
    SCOPED_TRACE(data["file"]);
    const auto folder = Scratch("halvoren" + std::to_string(shown));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / data["file"]) << Unescape((*it)[2].str()) << "\n";
    if (data.count("beside")) std::ofstream(folder / data["beside"]) << "\tnop\n";
    if (data.count("folder")) std::filesystem::create_directories(folder / data["folder"]);
    const qorsim::Assembly run = qorsim::RunHalvoren(folder / data["file"], {"/q"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(qorsim::ReadOutputText(run.errorFile).find(data["says"]), std::string::npos)
        << qorsim::ReadOutputText(run.errorFile);
    if (data.count("prints")) {
      EXPECT_NE(run.output.find(data["prints"]), std::string::npos) << run.output;
    }
    const std::string errors = qorsim::ReadOutputText(run.errorFile);
    if (data.count("also")) EXPECT_NE(errors.find(data["also"]), std::string::npos) << errors;
    if (data.count("shown")) {
      // "Kind[n]=count": the lines of the error file that carry that message.
      const std::string shown = data["shown"];
      const std::string kind = shown.substr(0, shown.find('='));
      std::istringstream lines(errors);
      int count = 0;
      for (std::string line; std::getline(lines, line);) count += line.rfind(kind, 0) == 0;
      EXPECT_EQ(count, std::stoi(shown.substr(shown.find('=') + 1))) << errors;
    }
    if (data.count("errors")) {
      std::istringstream lines(errors);
      int count = 0;
      for (std::string line; std::getline(lines, line);) count += line.rfind("Error[", 0) == 0;
      EXPECT_EQ(count, std::stoi(data["errors"])) << errors;
    }
    if (data.count("line")) {
      // "Error[n]   <file> <line> : text": the first error is at that line.
      static const std::regex kAt(R"re(^Error\[\d+\]\s+\S+ (\d+) : )re");
      std::istringstream lines(errors);
      std::smatch at;
      std::string line;
      while (std::getline(lines, line) && !std::regex_search(line, at, kAt)) {
      }
      ASSERT_FALSE(at.empty()) << errors;
      EXPECT_EQ(at[1].str(), data["line"]) << errors;
    }
    if (data.count("only")) {
      std::istringstream lines(errors);
      std::vector<std::string> diagnostics;
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("Error[", 0) == 0 || line.rfind("Warning[", 0) == 0 || line.rfind("Message[", 0) == 0)
          diagnostics.push_back(line);
      ASSERT_EQ(diagnostics.size(), 1u) << errors;
      EXPECT_NE(diagnostics[0].find(data["says"]), std::string::npos) << errors;
    }
    if (data.count("listing")) {
      const std::string listing = qorsim::ReadOutputText(run.listingFile);
      EXPECT_NE(listing.find(data["listing"]), std::string::npos) << listing;
    }
    const std::string result = data.count("result") ? data["result"] : "Errors Found.";
    EXPECT_NE(run.output.find(result), std::string::npos) << run.output;
    if (data.count("folder")) {
      EXPECT_TRUE(std::filesystem::is_directory(folder / data["folder"]));
      EXPECT_TRUE(std::filesystem::is_empty(folder / data["folder"]));
    }
  }
  EXPECT_GE(shown, 12);
  std::filesystem::remove_all(Scratch(""));
}


// The COUNT page's second example, set up on the Counter page alone: the
// pulses during its pause are counted and those after COUNT 0 OFF are not,
// on each chip it names; the first pulse counts whether the pin rests low
// (a pulse high, rising at its start) or high (a pulse low, rising at its end).
TEST(HelpRuns, TheCounterCountsThePulsesOfThePauseWithTheCounterPageAlone) {
  static const std::regex kRun(R"re(<span class="count-run" data-pulses="(\d+)">)re");
  const std::string html = ReadFile(kHelp / "st_pulse_count.html");
  ASSERT_NE(html.find("<span class=\"count-page-alone\">"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kRun));
  const int pulses = std::stoi(m[1].str());
  const Example e = ExampleOf("st_pulse_count.html", 1);
  ASSERT_EQ(e.setup, "counter");
  ASSERT_EQ(e.devices.size(), 3u);
  for (const std::string& device : e.devices)
  for (const bool restHigh : {false, true}) {
    SCOPED_TRACE(device + (restHigh ? " resting high" : " resting low"));
    const std::string pin = device == "12F675" ? "GP0" : "RB4";
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(e.lines, device, Scratch("count" + device), SetupNamed(e.setup));
    // 4 MHz: a microsecond a cycle. The pause runs from the start-up on for 50 ms.
    qorsim::PinLevels levels = {{0, restHigh}};
    for (int k = 0; k < pulses; ++k) {
      levels.push_back({static_cast<uint64_t>(5'000 + 3'000 * k), !restHigh});
      levels.push_back({static_cast<uint64_t>(6'000 + 3'000 * k), restHigh});
    }
    for (int k = 0; k < 5; ++k) {
      levels.push_back({static_cast<uint64_t>(80'000 + 3'000 * k), !restHigh});
      levels.push_back({static_cast<uint64_t>(81'000 + 3'000 * k), restHigh});
    }
    qorsim::PinWaveform line(pin, levels);
    p.sim->Attach(line);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
    EXPECT_LT(p.sim->Cycles(), 80'000u) << "the pause ran past the pulses after it";
    p.sim->RunUntilCycle(120'000);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    EXPECT_EQ(p.sim->Read(places.at("pulses")), pulses);
    EXPECT_EQ(p.sim->Read(places.at("COUNT0")), pulses) << "counted after COUNT 0 OFF";
  }
  std::filesystem::remove_all(Scratch(""));
}


// The COUNT page: five short pulses while PULSEOUT holds interrupts off are
// lost; the same pulses during a PAUSE as long all count.
TEST(HelpRuns, ACounterLosesThePulsesInsideAHoldAsThePulseCountPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_pulse_count.html").find("<span class=\"count-lost\">"), std::string::npos);
  for (const auto& [statement, counted] : {std::pair{"PULSEOUT RB0 1 .20", 0}, {"PAUSE 20000", 5}}) {
    SCOPED_TRACE(statement);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM n AS BYTE", "COUNT 0 RESET", "COUNT 0 ON", "held:", statement, "COUNT 0 OFF", "n = COUNT0", "done:",
         "GOTO done"},
        "16F877A", Scratch(std::string("lost") + std::to_string(counted)), SetupNamed("counter"));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_held", 100'000), qorsim::StopReason::kReached);
    const uint64_t from = p.sim->Cycles() + 3'000;
    qorsim::PinLevels levels = {{0, false}};
    for (uint64_t k = 0; k < 5; ++k) {
      levels.push_back({from + 2'000 * k, true});
      levels.push_back({from + 2'000 * k + 500, false});
    }
    qorsim::PinWaveform line("RB4", levels);
    p.sim->Attach(line);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("n")), counted);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The COUNT page: two counters on one port, the edges of one a few to a
// hundred cycles after the other's, each count every edge of their pin; so
// do three, on each chip the page names (the 12F675 on its GP pins); and, as
// the interrupts page says, three beside each other interrupt it names.
TEST(HelpRuns, CountersOnOnePortEachCountEveryEdgeAsThePulseCountPageSays) {
  const std::string html = ReadFile(kHelp / "st_pulse_count.html");
  ASSERT_NE(html.find("<span class=\"count-shared\" data-pulses=\"40\">"), std::string::npos);
  ASSERT_NE(html.find("<span class=\"count-three\">"), std::string::npos);
  static const std::regex kBeside(R"re(<span class="count-beside"([^>]*)>)re");
  static const std::regex kAttribute(R"re(data-([a-z]+)="([^"]*)")re");
  struct Case {
    std::vector<int> counters;
    std::map<std::string, std::string> beside;  // data-setup, data-before, data-after
  };
  std::vector<Case> cases = {{{1, 3}, {}}, {{0, 1, 3}, {}}};
  const std::string interrupts = ReadFile(kHelp / "interrupts.html");
  for (auto it = std::sregex_iterator(interrupts.begin(), interrupts.end(), kBeside); it != std::sregex_iterator(); ++it) {
    Case c{{0, 1, 3}, {}};
    const std::string attributes = (*it)[1].str();
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), kAttribute); a != std::sregex_iterator(); ++a)
      c.beside[(*a)[1].str()] = Unescape((*a)[2].str());
    cases.push_back(c);
  }
  ASSERT_EQ(cases.size(), 4u);
  const auto Split = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '|');) lines.push_back(line);
    return lines;
  };
  const uint64_t pulses = 40;
  int n = 0;
  for (const Case& c : cases)
  for (const char* device : {"16F84A", "16F628A", "16F877A", "18F452", "12F675"}) {
    if (c.counters.size() == 2 && std::string(device) == "12F675") continue;
    auto beside = c.beside;
    SCOPED_TRACE(std::string(device) + " with " + std::to_string(c.counters.size()) + " counters beside " +
                 beside["setup"] + " " + beside["before"] + beside["after"]);
    const bool gp = std::string(device) == "12F675";
    std::vector<std::string> lines = {"DIM t AS BYTE", "DIM n0 AS BYTE", "DIM n1 AS BYTE", "DIM n3 AS BYTE"};
    for (const std::string& line : Split(beside["before"])) lines.push_back(line);
    for (int k : c.counters) lines.insert(lines.end(), {"COUNT " + std::to_string(k) + " RESET", "COUNT " + std::to_string(k) + " ON"});
    lines.insert(lines.end(), {"held:", "PAUSE 60000"});
    for (int k : c.counters) lines.push_back("n" + std::to_string(k) + " = COUNT" + std::to_string(k));
    lines.insert(lines.end(), {"done:", "GOTO done"});
    for (const std::string& line : Split(beside["after"])) lines.push_back(line);
    // Count0 rises, Count1 rises, Count3 falls; on RB4 to RB7 or GP0 to GP3.
    const SheetSetup setup = SetupNamed(beside["setup"]);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        lines, device, Scratch("shared" + std::to_string(++n)), [&](veldrano::ProjectModel& m) {
          if (setup) setup(m);
          for (int k : c.counters) {
            m.CounterSettings[static_cast<std::size_t>(k)] = {1, 0, k == 3 ? 0 : 1};
            m.PinDirection[gp ? 0 : 1][static_cast<std::size_t>(gp ? k : 4 + k)] = 1;
          }
          veldrano::MemoryMessageBox messages;
          if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
        });
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_held", 100'000), qorsim::StopReason::kReached);
    const uint64_t from = p.sim->Cycles() + 2'000;
    qorsim::PinLevels rb4 = {{0, false}}, rb5 = {{0, false}}, rb7 = {{0, true}};
    for (uint64_t k = 0; k < pulses; ++k) {
      const uint64_t rise = from + 1'000 * k;
      rb4.push_back({rise + 3 + (k * 13) % 50, true});
      rb4.push_back({rise + 450, false});
      rb5.push_back({rise, true});
      rb5.push_back({rise + 400, false});
      rb7.push_back({rise + 2 + (k * 7) % 100, false});
      rb7.push_back({rise + 600, true});
    }
    qorsim::PinWaveform four(gp ? "GP0" : "RB4", rb4), five(gp ? "GP1" : "RB5", rb5), seven(gp ? "GP3" : "RB7", rb7);
    if (c.counters.size() == 3) p.sim->Attach(four);
    p.sim->Attach(five);
    p.sim->Attach(seven);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 400'000), qorsim::StopReason::kReached);
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    for (int k : c.counters) EXPECT_EQ(p.sim->Read(places.at("n" + std::to_string(k))), pulses) << "Count" << k;
    p.sim->RunUntilCycle(300'000);
    if (!c.beside.empty()) EXPECT_GT(p.sim->Read(places.at("t")), 0) << "the other interrupt never ran";
  }
  std::filesystem::remove_all(Scratch(""));
}

// The COUNT page: on the eight-pin chips counter n counts on GPn, each
// counter alone counting every rise of its pin.
TEST(HelpRuns, EachCounterOfAnEightPinChipCountsOnItsGpPinAsThePulseCountPageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_pulse_count.html").find("<span class=\"count-gpio-pins\">"), std::string::npos);
  const uint64_t pulses = 12;
  for (int counter = 0; counter < 4; ++counter) {
    SCOPED_TRACE(counter);
    const std::string n = std::to_string(counter);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM got AS BYTE", "COUNT " + n + " RESET", "COUNT " + n + " ON", "held:", "PAUSE 30000", "got = COUNT" + n,
         "done:", "GOTO done"},
        "12F675", Scratch("gp" + n), [counter](veldrano::ProjectModel& m) {
          m.CounterSettings[static_cast<std::size_t>(counter)] = {1, 0, 1};  // rises
          m.PinDirection[0][static_cast<std::size_t>(counter)] = 1;
          veldrano::MemoryMessageBox messages;
          if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
        });
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_held", 100'000), qorsim::StopReason::kReached);
    const uint64_t from = p.sim->Cycles() + 1'000;
    qorsim::PinLevels levels = {{0, false}};
    for (uint64_t k = 0; k < pulses; ++k) {
      levels.push_back({from + 1'000 * k, true});
      levels.push_back({from + 1'000 * k + 500, false});
    }
    qorsim::PinWaveform pin("GP" + n, levels);
    p.sim->Attach(pin);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("got")), pulses);
  }
  std::filesystem::remove_all(Scratch(""));
}

// The FOR page on its loops: each the page names runs as many times as it
// says (a start above the end up through the counter's wrap; an end the steps
// miss for ever) and leaves the counter where it says; a negative STEP is
// refused, and the page's count-down example writes PORTB from 5 down to 1.
TEST(HelpRuns, ForCountsUpOnlyAndTheCountDownExampleCountsDown) {
  static const std::regex kWraps(
      R"re(<span class="for-wraps" data-lines="([^"]+)" data-runs="(\d+|ever)"(?: data-counter="(\d+)")?>)re");
  static const std::regex kStep(R"re(<code class="for-step-refused" data-before="([^"]+)" data-after="([^"]+)">([^<]+)</code>)re");
  const std::string html = Unescape(ReadFile(kHelp / "st_for_next.html"));
  std::smatch step;
  const std::vector<std::smatch> loops(std::sregex_iterator(html.begin(), html.end(), kWraps), std::sregex_iterator());
  ASSERT_EQ(loops.size(), 4u);
  ASSERT_TRUE(std::regex_search(html, step, kStep));
  EXPECT_FALSE(CompileLines({step[1].str(), step[3].str(), step[2].str()}, "16F877A", "").Clean());
  EXPECT_TRUE(CompileLines({step[1].str(), "FOR i = .1 TO .5 STEP .1", step[2].str()}, "16F877A", "").Clean());
  const Example e = ExampleOf("st_for_next.html", 1);
  for (const std::string& device : e.devices) {
    SCOPED_TRACE(device);
    // Each loop the page runs: as many times as it says, the counter left where it says; or for ever.
    for (const std::smatch& loop : loops) {
      SCOPED_TRACE(loop[1].str());
      qorsim::BasicProgram wrap = qorsim::BuildBasicProgram(
          {"DIM i AS BYTE", "DIM runs AS WORD", "runs = .0", loop[1].str(), "INC runs", "NEXT", "done:", "GOTO done"},
          device, Scratch("wrap" + device));
      const bool ever = loop[2].str() == "ever";
      ASSERT_EQ(wrap.sim->RunUntilLabel("LABEL_done", 500'000),
                ever ? qorsim::StopReason::kCycleLimit : qorsim::StopReason::kReached);
      const qorsim::NameAddresses places = qorsim::CblockAddresses(wrap.asmLines);
      const int runs = wrap.sim->Read(places.at("runs")) + 256 * wrap.sim->Read(places.at("runs") + 1);
      if (ever) EXPECT_GT(runs, 256) << "the counter went round at least twice";
      else EXPECT_EQ(runs, std::stoi(loop[2].str()));
      if (loop[3].matched) EXPECT_EQ(wrap.sim->Read(places.at("i")), std::stoi(loop[3].str()));
    }

    std::vector<std::string> lines = e.lines;
    lines.insert(lines.end(), {"done:", "GOTO done"});
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(lines, device, Scratch("down" + device));
    const uint32_t done = p.sim->LabelAddress("LABEL_done");
    std::vector<int> written;
    while (p.sim->Pc() != done && p.sim->Cycles() < 100'000) {
      p.sim->Step();
      const int port = p.sim->ReadRegister("PORTB");
      if (!written.empty() ? written.back() != port : port != 0) written.push_back(port);
    }
    EXPECT_EQ(written, (std::vector<int>{5, 4, 3, 2, 1}));
  }
  std::filesystem::remove_all(Scratch(""));
}

// The 1-Wire page: the bus pin is an input from the start-up on, though a
// new project's Pin Out makes it an output.
TEST(HelpRuns, TheOneWireBusPinIsReleasedFromTheStartUpAsTheOneWirePageSays) {
  ASSERT_NE(ReadFile(kHelp / "st_one_wire.html").find("<span class=\"onewire-pin-released\">"), std::string::npos);
  const std::vector<std::string> lines = {"PAUSE 1000", "before:", "OWRESET", "done:", "GOTO done"};
  for (const char* device : {"16F84A", "16F877A"}) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p =
        qorsim::BuildBasicProgram(lines, device, Scratch(std::string("bus") + device), SetupNamed("onewire"));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_before", 100'000), qorsim::StopReason::kReached);
    EXPECT_TRUE(p.sim->Bit("TRISB", 3)) << "the bus pin is an output";
  }
  std::filesystem::remove_all(Scratch(""));
}

// The INPUT page's table: with a new project's codes, the key on OUTPUT
// line c and INPUT line r gives the code in row r, column c, and no key the
// page's code, on each chip the page's example names.
TEST(HelpRuns, EachKeyGivesTheCodeTheInputPagesTableShows) {
  static const std::regex kRow(
      R"re(<tr data-input="(\d)"><th>[^<]*</th><td>([^<])</td><td>([^<])</td><td>([^<])</td><td>([^<])</td></tr>)re");
  static const std::regex kNone(R"re(<span class="keypad-none">([^<])</span>)re");
  const std::string html = Unescape(ReadFile(kHelp / "st_input.html"));
  std::map<std::pair<int, int>, char> codes;  // (output, input) lines from 0
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it)
    for (int column = 0; column < 4; ++column)
      codes[{column, std::stoi((*it)[1].str()) - 1}] = (*it)[column + 2].str()[0];
  ASSERT_EQ(codes.size(), 16u);
  std::smatch none;
  ASSERT_TRUE(std::regex_search(html, none, kNone));
  for (const std::string& device : ExampleOf("st_input.html").devices) {
    SCOPED_TRACE(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"DIM k AS BYTE", "top:", "INPUT k", "scanned:", "GOTO top"},
                                                       device, Scratch("keys" + device), SetupNamed("keypad-pins"));
    qorsim::KeyMatrix keys({"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"});
    p.sim->Attach(keys);
    const uint32_t k = qorsim::CblockAddresses(p.asmLines).at("k");
    const auto scan = [&p] {
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_top", 100'000), qorsim::StopReason::kReached);
      p.sim->Step();
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_scanned", 100'000), qorsim::StopReason::kReached);
    };
    for (const auto& [lines, code] : codes) {
      keys.Press(*p.sim, lines.first, lines.second);
      scan();
      EXPECT_EQ(static_cast<char>(p.sim->Read(k)), code) << "OUTPUT " << lines.first + 1 << ", INPUT " << lines.second + 1;
    }
    keys.Release(*p.sim);
    scan();
    EXPECT_EQ(static_cast<char>(p.sim->Read(k)), none[1].str()[0]);
  }
  std::filesystem::remove_all(Scratch(""));
}


// The GP2IN page: the example stores the centimetres the page gives for a
// reading of the A/D converter, on each chip it names.
TEST(HelpRuns, Gp2InStoresTheCentimetresTheGp2PageGives) {
  static const std::regex kDistance(R"re(<span class="gp2-distance" data-reading="(\d+)" data-cm="(\d+)">)re");
  const std::string html = ReadFile(kHelp / "st_gp2.html");
  const Example e = ExampleOf("st_gp2.html");
  std::vector<std::string> lines = e.lines;
  lines.insert(lines.end(), {"done:", "GOTO done"});
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kDistance); it != std::sregex_iterator(); ++it) {
    for (const std::string& device : e.devices) {
      SCOPED_TRACE(device + " reading " + (*it)[1].str());
      qorsim::BasicProgram p =
          qorsim::BuildBasicProgram(lines, device, Scratch("gp2_" + std::to_string(++n)), SetupNamed(e.SetupFor(device)));
      qorsim::AdcConverter adc;
      adc.SetValue(3, static_cast<uint16_t>(std::stoi((*it)[1].str())));  // the example's sensor 0 is on AN3
      p.sim->Attach(adc);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200'000), qorsim::StopReason::kReached);
      EXPECT_EQ(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("dist")), std::stoi((*it)[2].str()));
    }
  }
  EXPECT_EQ(n, 4);
  std::filesystem::remove_all(Scratch(""));
}


// The LCD page: at the Reset Time of a new project (the LCD page's
// example's set-up) a PRINT takes the milliseconds the page gives, at 4 MHz.
TEST(HelpRuns, APrintTakesTheTimeTheLcdPageGives) {
  static const std::regex kTime(R"re(<span class="lcd-print-ms" data-line="([^"]+)">(\d+)</span>)re");
  const std::string html = ReadFile(kHelp / "st_lcd.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kTime));
  const double ms = std::stod(m[2].str());
  qorsim::BasicProgram p = qorsim::BuildBasicProgram({"CLS", "before:", Unescape(m[1].str()), "after:", "GOTO after"},
                                                     "16F877A", Scratch("lcd_time"), SetupNamed("lcd"));
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_before", 1'000'000), qorsim::StopReason::kReached);
  const uint64_t from = p.sim->Cycles();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_after", 1'000'000), qorsim::StopReason::kReached);
  EXPECT_NEAR(static_cast<double>(p.sim->Cycles() - from) / 1000, ms, ms / 20);  // a microsecond a cycle
  std::filesystem::remove_all(Scratch(""));
}


// The LCD page: with the display's page set up as a new project's, the
// program's first line runs after the start-up time the page gives.
TEST(HelpRuns, TheLcdsStartUpTakesTheTimeTheLcdPageGives) {
  static const std::regex kStart(R"re(<span class="lcd-start-ms">(\d+)</span>)re");
  const std::string html = ReadFile(kHelp / "st_lcd.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kStart));
  const double ms = std::stod(m[1].str());
  for (const std::string setup : {"lcd", ""}) {
    SCOPED_TRACE(setup);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"first:", "GOTO first"}, "16F877A",
                                                       Scratch("lcd_start" + setup), SetupNamed(setup));
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_first", 1'000'000), qorsim::StopReason::kReached);
    const double took = static_cast<double>(p.sim->Cycles()) / 1000;  // a microsecond a cycle
    if (setup.empty()) {
      EXPECT_LT(took, 1.0);
    } else {
      EXPECT_NEAR(took, ms, ms / 20);
    }
  }
  std::filesystem::remove_all(Scratch(""));
}

// The SLEEP page: on each chip a wait runs as much longer than its time as
// the page's row for the chip gives, to a tenth of a millisecond and of a
// per cent, on a new project's timer 0 at 4 MHz.
TEST(HelpRuns, ASleepRunsAsMuchLongerThanItsTimeAsTheSleepPageSays) {
  static const std::regex kLine(R"re(<table class="sleep-longer" data-line="SLEEP (\d+)">)re");
  static const std::regex kRow(
      R"re(<tr data-device="(\w+)"><td>\w+</td><td>([\d.]+)&nbsp;ms</td><td>([\d.]+)&nbsp;%</td></tr>)re");
  const std::string html = ReadFile(kHelp / "st_sleep.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, kLine));
  const std::string us = m[1].str();
  std::set<std::string> chips;
  std::set<double> longer;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str();
    SCOPED_TRACE(device);
    chips.insert(device);
    longer.insert(std::stod((*it)[3].str()));
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"before:", "SLEEP " + us, "after:", "GOTO after"}, device,
                                                       Scratch("sleep" + device));
    if (device == "12F675") p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_before", 100'000), qorsim::StopReason::kReached);
    const uint64_t from = p.sim->Cycles();
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_after", 1'000'000), qorsim::StopReason::kReached);
    const double ms = static_cast<double>(p.sim->Cycles() - from) / 1000;  // a microsecond a cycle
    EXPECT_NEAR(ms, std::stod((*it)[2].str()), 0.05);
    EXPECT_NEAR((ms * 1000 / std::stod(us) - 1) * 100, std::stod((*it)[3].str()), 0.05);
  }
  EXPECT_EQ(chips, (std::set<std::string>{"16F84A", "16F628A", "12F675", "16F877A", "18F452"}));
  // The prose gives the table's range.
  static const std::regex kRange(R"re(<span class="sleep-longer-range">([\d.]+) to ([\d.]+)</span>)re");
  ASSERT_TRUE(std::regex_search(html, m, kRange));
  EXPECT_EQ(std::stod(m[1].str()), *longer.begin());
  EXPECT_EQ(std::stod(m[2].str()), *longer.rbegin());
  std::filesystem::remove_all(Scratch(""));
}

// The COUNT page: on each chip the shortest high pulse each counter counts,
// in instruction cycles, a pulse beginning at any point of the program's
// loop: forty such pulses all count, however far apart, and forty a cycle
// shorter not all.
TEST(HelpRuns, EachCounterCountsPulsesDownToTheWidthThePulseCountPageGives) {
  static const std::regex kRow(R"re(<tr data-device="(\w+)"><td>\w+</td>((?:<td>\d+</td>){4})</tr>)re");
  static const std::regex kCell(R"re(<td>(\d+)</td>)re");
  const std::string html = ReadFile(kHelp / "st_pulse_count.html");
  ASSERT_NE(html.find("<table class=\"count-shortest\">"), std::string::npos);
  constexpr uint64_t kPulses = 40;
  // Starts so far apart that each pulse begins at another point of the
  // program's loop, whatever the handler's length.
  constexpr uint64_t kSpacings[] = {1'001, 1'002, 1'003, 1'005};
  // Pulses counted by counter `k` alone, each `width` cycles high, `spacing`
  // cycles from one start to the next.
  const auto counted = [](const std::string& device, int k, uint64_t width, uint64_t spacing) {
    const bool gp = device == "12F675";
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(
        {"DIM pulses AS BYTE", "COUNT " + std::to_string(k) + " RESET", "COUNT " + std::to_string(k) + " ON", "held:",
         "PAUSE 60000", "pulses = COUNT" + std::to_string(k), "done:", "GOTO done"},
        device, Scratch("shortest" + device + std::to_string(k)), [&](veldrano::ProjectModel& m) {
          m.CounterSettings[static_cast<std::size_t>(k)] = {1, 0, 1};
          m.PinDirection[gp ? 0 : 1][static_cast<std::size_t>(gp ? k : 4 + k)] = 1;
          veldrano::MemoryMessageBox messages;
          if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
        });
    if (gp) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
    if (p.sim->RunUntilLabel("LABEL_held", 100'000) != qorsim::StopReason::kReached) return -1;
    const uint64_t from = p.sim->Cycles() + 2'000;
    qorsim::PinLevels levels = {{0, false}};
    for (uint64_t j = 0; j < kPulses; ++j) {
      levels.push_back({from + spacing * j, true});
      levels.push_back({from + spacing * j + width, false});
    }
    qorsim::PinWaveform line((gp ? "GP" : "RB") + std::to_string(gp ? k : 4 + k), levels);
    p.sim->Attach(line);
    if (p.sim->RunUntilLabel("LABEL_done", 400'000) != qorsim::StopReason::kReached) return -1;
    return static_cast<int>(p.sim->Read(qorsim::CblockAddresses(p.asmLines).at("pulses")));
  };
  std::set<std::string> chips;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str(), cells = (*it)[2].str();
    chips.insert(device);
    int k = 0;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), kCell); c != std::sregex_iterator(); ++c, ++k) {
      SCOPED_TRACE(device + " Count" + std::to_string(k));
      const uint64_t width = std::stoull((*c)[1].str());
      int shorterCounted = static_cast<int>(kPulses);
      for (const uint64_t spacing : kSpacings) {
        EXPECT_EQ(counted(device, k, width, spacing), static_cast<int>(kPulses)) << spacing << " apart";
        shorterCounted = std::min(shorterCounted, counted(device, k, width - 1, spacing));
      }
      EXPECT_LT(shorterCounted, static_cast<int>(kPulses));
    }
  }
  EXPECT_EQ(chips, (std::set<std::string>{"16F84A", "16F628A", "12F675", "16F877A", "18F452"}));
  std::filesystem::remove_all(Scratch(""));
}

// The COUNT page: on each chip, for each counter width, alone and beside
// timer 0's ticked interrupt (timer 0 counting every cycle), 300 pulses of
// equal halves at the period the page gives all count, at several starts
// and whether the port-change flag is set at every cycle of a mismatch or at
// the change; trains one and five cycles a half slower too; a train a cycle a
// half faster loses pulses. The example of the prose follows from the table.
TEST(HelpRuns, ACounterCountsATrainWholeUpToTheRateThePulseCountPageGives) {
  static const std::regex kRow(R"re(<tr data-device="(\w+)"><td>\w+</td>((?:<td>\d+</td>){6})</tr>)re");
  static const std::regex kCell(R"re(<td>(\d+)</td>)re");
  static const std::regex kExample(
      R"re(<span class="count-train-example" data-device="(\w+)" data-period="(\d+)" data-whole="([^"]*)">)re");
  const std::string page = ReadFile(kHelp / "st_pulse_count.html");
  const std::size_t from = page.find("<table class=\"count-train\">");
  ASSERT_NE(from, std::string::npos);
  const std::string table = page.substr(from, page.find("</table>", from) - from);
  static constexpr int kPulses = 300;
  static constexpr uint64_t kStarts[] = {500, 517, 1'001};
  // Whether every train of `kPulses` pulses, `half` cycles high and as many
  // low, counts whole on the built program, at each start and flag model.
  const auto whole = [](const qorsim::BasicProgram& p, const std::string& device, int bytes, uint64_t half) {
    const std::string pin = device == "12F675" ? "GP0" : "RB4";
    const qorsim::NameAddresses places = qorsim::CblockAddresses(p.asmLines);
    for (const qorsim::ChangeFlag flag : {qorsim::ChangeFlag::WhileMismatch, qorsim::ChangeFlag::AtChange})
      for (const uint64_t start : kStarts) {
        std::unique_ptr<qorsim::Simulator> sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
        sim->LoadImage(qorsim::LoadHexFile(std::filesystem::path(p.asmFile).replace_extension(".HEX")));
        qorsim::LoadLabelsFromFile(*sim, std::filesystem::path(p.asmFile).replace_extension(".LST"));
        qorsim::LoadListingLineLabels(*sim, std::filesystem::path(p.asmFile).replace_extension(".LST"));
        if (device == "12F675") sim->LoadWords(sim->Device().programWords - 1, {0x3480});  // RETLW 0x80
        sim->SetChangeFlag(flag);
        if (sim->RunUntilLabel("LABEL_a", 100'000) != qorsim::StopReason::kReached) return false;
        const uint64_t t = sim->Cycles() + start;
        qorsim::PinLevels levels = {{0, false}};
        for (uint64_t k = 0; k < kPulses; ++k) {
          levels.push_back({t + 2 * half * k, true});
          levels.push_back({t + 2 * half * k + half, false});
        }
        qorsim::PinWaveform line(pin, levels);
        sim->Attach(line);
        sim->RunUntilCycle(t + 2 * half * kPulses + 3'000);
        const uint32_t mask = bytes == 3 ? 0xFFFFFF : bytes == 2 ? 0xFFFF : 0xFF;
        if (qorsim::VariableValue(*sim, places, "COUNT0", bytes) != (kPulses & mask)) return false;
      }
    return true;
  };
  std::map<std::string, std::vector<uint64_t>> periods;
  int n = 0;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), kRow); it != std::sregex_iterator(); ++it) {
    const std::string device = (*it)[1].str(), cells = (*it)[2].str();
    int column = 0;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), kCell); c != std::sregex_iterator(); ++c, ++column) {
      const int width = column % 3;  // the Counter page's resolution: 8, 16, 24 bits
      const bool beside = column >= 3;
      const uint64_t period = std::stoull((*c)[1].str());
      periods[device].push_back(period);
      SCOPED_TRACE(device + " " + std::to_string(8 * (width + 1)) + " bits" + (beside ? " beside timer 0" : "") +
                   ", a period of " + std::to_string(period));
      ASSERT_EQ(period % 2, 0u) << "equal halves";
      std::vector<std::string> lines = {"DIM t AS BYTE", "COUNT 0 RESET", "COUNT 0 ON", "a:", "idle:", "GOTO idle"};
      if (beside) lines.insert(lines.end(), {"SUB " + std::string(device.rfind("18", 0) == 0 ? "TMR0IF" : "T0IF"), "INC t", "END SUB"});
      const qorsim::BasicProgram p = qorsim::BuildBasicProgram(
          lines, device, Scratch("train" + std::to_string(++n)), [&](veldrano::ProjectModel& m) {
            m.CounterSettings[0] = {1, static_cast<int16_t>(width), 1};
            m.PinDirection[0][0] = 1;
            m.PinDirection[1][4] = 1;
            if (beside) {
              SetupNamed("timer0-ticked")(m);
              m.TimerSettings[0].Enable = 1;  // 8 bits, no prescaler: an overflow every 256 cycles
              m.TimerSettings[0].LBit = 1;
              m.TimerSettings[0].Psa = 1;
            }
            veldrano::MemoryMessageBox messages;
            if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
          });
      const uint64_t half = period / 2;
      for (const uint64_t slower : {0, 1, 5}) EXPECT_TRUE(whole(p, device, width + 1, half + slower)) << half + slower;
      EXPECT_FALSE(whole(p, device, width + 1, half - 1)) << "a faster train counts whole too";
    }
    EXPECT_EQ(column, 6);
  }
  EXPECT_EQ(periods.size(), 6u);
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452", "18F4550"})
    EXPECT_TRUE(periods.count(device)) << device;
  // The prose's train: whole where the table's period is no longer than it.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, kExample));
  const std::vector<uint64_t>& row = periods[m[1].str()];
  ASSERT_EQ(row.size(), 6u);
  std::string counted;
  static const char* kColumns[] = {"8", "16", "24", "8t", "16t", "24t"};
  for (std::size_t k = 0; k < row.size(); ++k)
    if (row[k] <= std::stoull(m[2].str())) counted += (counted.empty() ? "" : " ") + std::string(kColumns[k]);
  EXPECT_EQ(counted, m[3].str());
  std::filesystem::remove_all(Scratch(""));
}

// The assembler page: a run stopped by each signal it names ends by that
// signal, with the status a shell shows, and leaves no HEX file, no hidden
// file beside the source and no spool folder in TMPDIR. Each run is stopped
// once its spool folder and its hidden listing are there.
TEST(HelpRuns, ARunStoppedByASignalLeavesNothingAsTheAssemblerPageSays) {
  static const std::regex kStatus(R"re(<span class="stopped-status" data-signal="([A-Z]+)">(\d+)</span>)re");
  static const std::map<std::string, int> kSignals = {{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}};
  const std::string html = ReadFile(kHelp / "assembler.html");
  std::string big = " processor 18F452\n";
  for (int i = 0; i < 400000; ++i) big += " nop\n";
  big += " end\n";
  int stopped = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kStatus); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    SCOPED_TRACE("SIG" + name);
    ASSERT_TRUE(kSignals.count(name));
    const int signal = kSignals.at(name);
    const auto folder = Scratch("stopped" + name), spools = Scratch("tmp" + name);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(spools);
    std::ofstream(folder / "T.ASM") << big;
    const std::string halvoren = qorsim::DefaultHalvorenPath().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("TMPDIR", spools.c_str(), 1);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execl(halvoren.c_str(), halvoren.c_str(), "/q", "T.ASM", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string spool = "halvoren-cod-" + std::to_string(child) + "-";
    const std::string hidden = ".T.LST." + std::to_string(child) + ".";
    const auto holds = [](const std::filesystem::path& dir, const std::string& prefix) {
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
      return false;
    };
    int status = 0;
    bool sent = false;
    for (int tries = 0; tries < 60'000 && !sent; ++tries) {
      if (::waitpid(child, &status, WNOHANG) == child) break;
      if (holds(spools, spool) && holds(folder, hidden)) sent = ::kill(child, signal) == 0;
      else ::usleep(1'000);
    }
    if (!sent) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the run ended before it could be stopped";
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(128 + WTERMSIG(status), std::stoi((*it)[2].str()));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"T.ASM"});
    EXPECT_TRUE(std::filesystem::is_empty(spools));
    ++stopped;
  }
  EXPECT_EQ(stopped, 3);
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
