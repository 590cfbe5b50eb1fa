// The character LCD and the keypad compiled from BASIC, assembled with
// Halvoren and run on the simulator from power-on: an LCD controller model on
// RS RB0, RW RB1, E RB2 and port D, and a key matrix on port C.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "basic_program.h"
#include "character_lcd.h"
#include "halvoren_runner.h"
#include "key_matrix.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

enum class Bus { Eight, LowNibble, HighNibble };

struct LcdCase {
  const char* device;
  Bus bus;
  bool busyFlag;
};

const char* BusText(Bus bus) {
  switch (bus) {
    case Bus::Eight:
      return "PORTD0/7";
    case Bus::LowNibble:
      return "PORTD0/3";
    case Bus::HighNibble:
      break;
  }
  return "PORTD4/7";
}

qorsim::LcdWiring Wiring(const LcdCase& k) {
  const std::string rw = k.busyFlag ? "RB1" : "";
  if (k.bus == Bus::Eight) return qorsim::LcdWiring::EightBit("RB0", rw, "RB2", "RD");
  return qorsim::LcdWiring::FourBit("RB0", rw, "RB2", "RD", k.bus == Bus::LowNibble ? 0 : 4);
}

// Two lines, no cursor, no blink; lines 3 and 4 of a 20-column display.
Configure ShowLcd(const LcdCase& k) {
  return [k](veldrano::ProjectModel& m) {
    veldrano::compiler::testing::WireLcd(m, k.bus == Bus::Eight, "PORTB,0", k.busyFlag ? "PORTB 1" : "", "PORTB,2",
                                         BusText(k.bus));
  };
}

qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("lcd_run") / name / device;
  std::filesystem::remove_all(folder);
  // Settings that a compile reads again from the settings file.
  const Configure saved = [&configure](veldrano::ProjectModel& m) {
    configure(m);
    veldrano::MemoryMessageBox messages;
    EXPECT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
  };
  try {
    qorsim::BasicProgram program = qorsim::BuildBasicProgram(source, device, folder, saved);
    qorsim::LoadListingLineLabels(*program.sim, folder / "prog.LST");
    return program;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
  }
  return {};
}

std::string CaseName(const LcdCase& k) {
  const char* bus[] = {"Eight", "Low", "High"};
  return std::string("P") + k.device + "_" + bus[static_cast<int>(k.bus)] + (k.busyFlag ? "_Busy" : "_Delay");
}

class LcdRun : public ::testing::TestWithParam<LcdCase> {
 protected:
  LcdRun() : lcd_(Wiring(GetParam()), 1.0) {}

  // Builds, attaches the display and runs from power-on to `label`.
  bool Start(const Lines& source, const std::string& label) {
    // One build folder per test and case: tests of a suite run side by side.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string suite = info->test_suite_name();
    const std::string test = info->name();
    program_ = Build(source, GetParam().device,
                     suite.substr(suite.find('/') + 1) + "_" + test.substr(0, test.find('/')) + "_" +
                         CaseName(GetParam()),
                     ShowLcd(GetParam()));
    if (!program_.sim) return false;
    program_.sim->Attach(lcd_);
    return RunTo(label);
  }
  bool RunTo(const std::string& label) {
    return program_.sim->RunUntilLabel(label, 3000000) == qorsim::StopReason::kReached;
  }
  Lines Shown() const {
    Lines out;
    for (int line = 1; line <= qorsim::CharacterLcd::kLines; ++line) out.push_back(lcd_.Line(line));
    return out;
  }

  qorsim::BasicProgram program_;
  qorsim::CharacterLcd lcd_;
};

// HELLO, then WORLD from column 1 of line 2 (columns count from 0), then CLS.
TEST_P(LcdRun, PrintLocateAndClsFromPowerOn) {
  const Lines source = {"PRINT \"HELLO\"", "LOCATE 2 1", "PRINT \"WORLD\"", "shown:", "CLS", "cleared:",
                        "GOTO cleared"};
  ASSERT_TRUE(Start(source, "LABEL_shown"));
  EXPECT_EQ(Shown(), (Lines{"HELLO", " WORLD", "", ""}));
  EXPECT_TRUE(lcd_.DisplayOn());
  EXPECT_FALSE(lcd_.CursorOn());
  EXPECT_TRUE(lcd_.TwoLines());
  EXPECT_EQ(lcd_.EightBitMode(), GetParam().bus == Bus::Eight);
  ASSERT_TRUE(RunTo("LABEL_cleared"));
  EXPECT_EQ(Shown(), (Lines{"", "", "", ""}));
  EXPECT_EQ(lcd_.WritesWhileBusy(), 0);
  // The busy-flag routine waited on the controller; the fixed delay never asks.
  EXPECT_EQ(lcd_.BusyReads() > 0, GetParam().busyFlag);
}

const LcdCase kCases[] = {
    {"16F877A", Bus::Eight, true},     {"16F877A", Bus::Eight, false},     {"16F877A", Bus::LowNibble, true},
    {"16F877A", Bus::LowNibble, false}, {"16F877A", Bus::HighNibble, true}, {"16F877A", Bus::HighNibble, false},
    {"18F452", Bus::Eight, true},      {"18F452", Bus::Eight, false},      {"18F452", Bus::LowNibble, true},
    {"18F452", Bus::LowNibble, false},  {"18F452", Bus::HighNibble, true},  {"18F452", Bus::HighNibble, false},
};
INSTANTIATE_TEST_SUITE_P(Buses, LcdRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param); });

// The wake-up of a 4-bit bus: 4.1 ms after the first function set and 100 us
// after the second whatever the Reset Time, the Reset Time where it is longer.
// The controller's own power-on reset ends within the Reset Time here.
TEST(LcdWakeUpRun, FunctionSetsWaitWhatTheControllerNeeds) {
  struct Timing {
    const char* hz;
    double cyclesPerMicrosecond;
    const char* reset;
    bool busyFlag;
    double first, second;  // the waits after the first and second function sets, in us
  };
  const Timing timings[] = {
      {"4000000", 1.0, "2000", false, 4100, 2000},   {"4000000", 1.0, "10000", false, 10000, 10000},
      {"20000000", 5.0, "2000", false, 4100, 2000},  {"20000000", 5.0, "10000", true, 10000, 10000},
      {"4000000", 1.0, "50", true, 4100, 100},
  };
  for (const char* device : {"16F877A", "18F452"}) {
    for (const Timing& t : timings) {
      const LcdCase k{device, Bus::HighNibble, t.busyFlag};
      const std::string name = CaseName(k) + "_" + t.hz + "_" + t.reset;
      SCOPED_TRACE(name);
      const Configure configure = [&](veldrano::ProjectModel& m) {
        ShowLcd(k)(m);
        m.OscillatorHz = t.hz;
        m.LcdLineAddress[4] = t.reset;
      };
      qorsim::BasicProgram program = Build({"PRINT \"OK\"", "shown:", "GOTO shown"}, device, name, configure);
      ASSERT_TRUE(program.sim);
      qorsim::CharacterLcd lcd(Wiring(k), t.cyclesPerMicrosecond, std::stod(t.reset) / 2);
      program.sim->Attach(lcd);
      ASSERT_EQ(program.sim->RunUntilLabel("LABEL_shown", 3000000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.Line(1), "OK");
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      const auto& w = lcd.Writes();
      ASSERT_GE(w.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].value, i < 3 ? 0x30 : 0x20) << i;
        EXPECT_FALSE(w[i].data) << i;
      }
      const double first = static_cast<double>(w[1].cycle - w[0].cycle) / t.cyclesPerMicrosecond;
      const double second = static_cast<double>(w[2].cycle - w[1].cycle) / t.cyclesPerMicrosecond;
      EXPECT_GE(first, t.first);
      EXPECT_LE(first, t.first + 50);
      EXPECT_GE(second, t.second);
      EXPECT_LE(second, t.second + 50);
    }
  }
}

// The same waits on both nibbles at 8 MHz, with Reset Times below, between
// and at the controller's own and above it.
TEST(LcdWakeUpRun, FunctionSetWaitsOnEveryNibbleAndClock) {
  struct Timing {
    const char* reset;
    bool busyFlag;  // a Reset Time below the slowest command's needs the busy flag
    double first, second;
  };
  const Timing timings[] = {
      {"3000", false, 4100, 3000}, {"4100", false, 4100, 4100}, {"150", true, 4100, 150}, {"5000", false, 5000, 5000}};
  for (const Bus bus : {Bus::LowNibble, Bus::HighNibble}) {
    for (const Timing& t : timings) {
      const LcdCase k{"18F452", bus, t.busyFlag};
      const std::string name = CaseName(k) + "_8000000_" + t.reset;
      SCOPED_TRACE(name);
      const Configure configure = [&](veldrano::ProjectModel& m) {
        ShowLcd(k)(m);
        m.OscillatorHz = "8000000";
        m.LcdLineAddress[4] = t.reset;
      };
      qorsim::BasicProgram program = Build({"PRINT \"OK\"", "shown:", "GOTO shown"}, k.device, name, configure);
      ASSERT_TRUE(program.sim);
      qorsim::CharacterLcd lcd(Wiring(k), 2.0, std::stod(t.reset) / 2);
      program.sim->Attach(lcd);
      ASSERT_EQ(program.sim->RunUntilLabel("LABEL_shown", 3000000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.Line(1), "OK");
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      const auto& w = lcd.Writes();
      ASSERT_GE(w.size(), 4u);
      const double first = static_cast<double>(w[1].cycle - w[0].cycle) / 2.0;
      const double second = static_cast<double>(w[2].cycle - w[1].cycle) / 2.0;
      EXPECT_GE(first, t.first);
      EXPECT_LE(first, t.first + 50);
      EXPECT_GE(second, t.second);
      EXPECT_LE(second, t.second + 50);
    }
  }
}

// The whole start-up and a CLS judged by the display model, from a controller
// that needs 15 ms after power-on (the data sheet's wait once the supply is
// up) and the wake-up waits: no byte may come while it is busy, on either
// bus, with and without the busy flag, on the chips with an LCD page, at
// Reset Times below and above Clear's and Return Home's 1.52 ms.
struct StartUpWiring {
  const char* device;
  Bus bus;
  bool busyFlag;
  char controlPort, dataPort;  // RS, RW, E on bits 0, 1, 2 of the control port
};

class LcdStartUpRun : public ::testing::TestWithParam<StartUpWiring> {};

TEST_P(LcdStartUpRun, EveryByteWaitsWhatTheControllerNeedsAndTheResetTime) {
  const StartUpWiring& k = GetParam();
  const struct {
    const char* text;
    double cyclesPerMicrosecond;
  } clocks[] = {{"4000000", 1.0}, {"20000000", 5.0}};
  constexpr double kSlack = 100;  // the driver's own instructions between two bytes, in us
  const bool fourBit = k.bus != Bus::Eight;
  // What the controller takes, in order: the start-up (wake-up, function set,
  // display on, entry mode, Return Home), Clear, the start-up again, then the
  // program's bytes. Again on four bits, the first two wake-up nibbles are
  // one 8-bit function set and the third a byte of its own.
  std::vector<uint8_t> wakeUp = {0x30, 0x30, 0x30}, wakeUpAgain = {0x33, 0x30, 0x20};
  if (fourBit) wakeUp.push_back(0x20);
  if (!fourBit) wakeUpAgain = wakeUp;
  const std::vector<uint8_t> commands = {static_cast<uint8_t>(fourBit ? 0x28 : 0x38), 0x0C, 0x06, 0x02};
  std::vector<uint8_t> expected = wakeUp;
  expected.insert(expected.end(), commands.begin(), commands.end());
  const std::size_t firstHome = expected.size() - 1;
  expected.push_back(0x01);
  expected.insert(expected.end(), wakeUpAgain.begin(), wakeUpAgain.end());
  expected.insert(expected.end(), commands.begin(), commands.end());
  expected.insert(expected.end(), {'O', 'K', 0x01, 'A', 'B'});
  const std::size_t cls = expected.size() - 3;
  for (const auto& clock : clocks) {
    for (const char* reset : {"100", "400", "1000", "2000", "40000"}) {
      const std::string bus[] = {"Eight", "Low", "High"};
      const std::string name = std::string("startup_") + k.device + "_" + bus[static_cast<int>(k.bus)] +
                               (k.busyFlag ? "_Busy_" : "_Delay_") + clock.text + "_" + reset;
      SCOPED_TRACE(name);
      const std::string control = std::string("PORT") + k.controlPort;
      const std::string data = std::string("PORT") + k.dataPort;
      const Configure configure = [&](veldrano::ProjectModel& m) {
        ShowLcd({k.device, k.bus, k.busyFlag})(m);
        m.PinAssignment[0] = control + ",0";
        m.PinAssignment[1] = k.busyFlag ? control + ",1" : "";
        m.PinAssignment[2] = control + ",2";
        m.PinAssignment[3] = data + (k.bus == Bus::Eight ? "0/7" : k.bus == Bus::LowNibble ? "0/3" : "4/7");
        m.OscillatorHz = clock.text;
        m.LcdLineAddress[4] = reset;
      };
      qorsim::BasicProgram program =
          Build({"PRINT \"OK\"", "CLS", "PRINT \"AB\"", "shown:", "GOTO shown"}, k.device, name, configure);
      ASSERT_TRUE(program.sim);
      const std::string pin = std::string("R") + k.controlPort;
      const std::string rw = k.busyFlag ? pin + "1" : "";
      const std::string port = std::string("R") + k.dataPort;
      const qorsim::LcdWiring wiring =
          k.bus == Bus::Eight ? qorsim::LcdWiring::EightBit(pin + "0", rw, pin + "2", port)
                              : qorsim::LcdWiring::FourBit(pin + "0", rw, pin + "2", port, k.bus == Bus::LowNibble ? 0 : 4);
      qorsim::CharacterLcd lcd(wiring, clock.cyclesPerMicrosecond, 15000);
      program.sim->Attach(lcd);
      ASSERT_EQ(program.sim->RunUntilLabel("LABEL_shown", 20000000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      EXPECT_EQ(lcd.Line(1), "AB");
      const auto& w = lcd.Writes();
      std::vector<uint8_t> values;
      for (const auto& write : w) values.push_back(write.value);
      ASSERT_EQ(values, expected);
      const double r = std::stod(reset);
      const auto gap = [&](std::size_t i) {
        return static_cast<double>(w[i].cycle - w[i - 1].cycle) / clock.cyclesPerMicrosecond;
      };
      // The wake-up's waits, and the reset time where it is longer.
      const double wakeUpNeeds[] = {4100, 100};
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GE(gap(i + 1), std::max(wakeUpNeeds[i], r)) << i;
        EXPECT_LE(gap(i + 1), std::max(wakeUpNeeds[i], r) + kSlack) << i;
      }
      // Without the busy flag every byte waits the reset time before it.
      for (std::size_t i = wakeUp.size(); i < w.size() && !k.busyFlag; ++i) EXPECT_GE(gap(i), r) << i;
      // Return Home and Clear: 1.52 ms, or the reset time without the busy
      // flag where that is longer; not much more.
      const double clearHome = k.busyFlag ? 1520.0 : std::max(1520.0, r);
      for (const std::size_t i : {firstHome, cls}) {
        EXPECT_GE(gap(i + 1), clearHome) << i;
        EXPECT_LE(gap(i + 1), clearHome + kSlack) << i;
      }
    }
  }
}

const StartUpWiring kStartUpWirings[] = {
    {"16F877A", Bus::Eight, false, 'B', 'D'},     {"16F877A", Bus::HighNibble, true, 'B', 'D'},
    {"16F877A", Bus::LowNibble, false, 'B', 'D'}, {"18F452", Bus::Eight, true, 'B', 'D'},
    {"18F452", Bus::HighNibble, false, 'B', 'D'}, {"18F452", Bus::LowNibble, true, 'B', 'D'},
    {"16F84A", Bus::HighNibble, false, 'B', 'B'}, {"16F84A", Bus::Eight, true, 'A', 'B'},
    {"16F628A", Bus::HighNibble, true, 'B', 'B'}, {"16F628A", Bus::Eight, false, 'A', 'B'},
};
INSTANTIATE_TEST_SUITE_P(Wirings, LcdStartUpRun, ::testing::ValuesIn(kStartUpWirings), [](const auto& info) {
  const StartUpWiring& k = info.param;
  return CaseName({k.device, k.bus, k.busyFlag});
});

// Numbers and the cursor, display and shift commands.
class LcdCommandRun : public LcdRun {};

TEST_P(LcdCommandRun, NumbersCursorDisplayAndShiftCommands) {
  const Lines source = {"DIM nv AS BYTE",
                        "DIM wv AS WORD",
                        "nv = .65",
                        "wv = 0x4243",
                        "PRINT nv & .33 & wv & 'Z' & B'00111111' & 0x2B & B'0100011'",
                        "LOCATE 3 0",
                        "PRINT \"third\"",
                        "LOCATE 4 2",
                        "PRINT \"fourth\" & \"\" & \"!\"",
                        "CURSOR 1 1",
                        "cursor:",
                        "OFF LCD",
                        "off:",
                        "ON LCD",
                        "ROTATE LCD LEFT",
                        "ROTATE CURSOR RIGHT",
                        "rotated:",
                        "ROTATE LCD RIGHT",
                        "RESET",
                        "reset:",
                        "GOTO reset"};
  ASSERT_TRUE(Start(source, "LABEL_cursor"));
  EXPECT_EQ(Shown(), (Lines{"A!BCZ?+#", "", "third", "  fourth!"}));
  EXPECT_TRUE(lcd_.CursorOn() && lcd_.BlinkOn());
  ASSERT_TRUE(RunTo("LABEL_off"));
  EXPECT_FALSE(lcd_.DisplayOn());
  EXPECT_EQ(Shown(), (Lines{"", "", "", ""}));
  const uint8_t address = lcd_.AddressCounter();
  ASSERT_TRUE(RunTo("LABEL_rotated"));
  EXPECT_TRUE(lcd_.DisplayOn());
  EXPECT_FALSE(lcd_.CursorOn() || lcd_.BlinkOn());
  EXPECT_EQ(lcd_.DisplayShift(), 1);
  EXPECT_EQ(lcd_.AddressCounter(), address + 1);
  EXPECT_EQ(lcd_.Line(1), "!BCZ?+#            t");  // line 3's first cell shifts in
  ASSERT_TRUE(RunTo("LABEL_reset"));
  EXPECT_EQ(lcd_.DisplayShift(), 0);
  EXPECT_EQ(lcd_.AddressCounter(), 0);
  EXPECT_EQ(lcd_.Line(1), "A!BCZ?+#");  // a later RESET keeps the text
  EXPECT_EQ(lcd_.WritesWhileBusy(), 0);
}

// A blank, a comma, quotes and an ampersand as character constants are items
// of the list like any other; a comma in a later text stays a comma.
TEST_P(LcdCommandRun, CharacterConstantsOfAnyCharacterInAPrintList) {
  const Lines source = {"\tPRINT \"don't\" & ' ' & ',' & '\"' & '&' & ''' & \"e,f\"'shown", "shown:", "GOTO shown"};
  ASSERT_TRUE(Start(source, "LABEL_shown"));
  EXPECT_EQ(Shown(), (Lines{"don't ,\"&'e,f", "", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(Buses, LcdCommandRun,
                         ::testing::Values(LcdCase{"16F877A", Bus::HighNibble, true},
                                           LcdCase{"18F452", Bus::LowNibble, false},
                                           LcdCase{"18F452", Bus::Eight, true}),
                         [](const auto& info) { return CaseName(info.param); });

// Keypad: output lines RC0..RC3, input lines RC4..RC7 (inputs). Key (r, c)
// returns code entry r + 4c; one key's code is an apostrophe.
const std::string kCodes = "0123456789ABCDE'";

void ShowKeypad(veldrano::ProjectModel& m) { veldrano::compiler::testing::WireKeypad(m, "PORTC", 2, kCodes); }

class KeypadRun : public ::testing::TestWithParam<const char*> {};

TEST_P(KeypadRun, InputReturnsTheCodeOfTheKeyHeldDown) {
  const Lines source = {"DIM k AS BYTE", "DIM wv AS WORD", "wv = 0x5A5A", "top:", "INPUT k", "INPUT wv 1",
                        "scanned:", "GOTO top"};
  qorsim::BasicProgram p = Build(source, GetParam(), "keypad", ShowKeypad);
  ASSERT_TRUE(p.sim);
  qorsim::KeyMatrix keys({"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"});
  qorsim::Simulator& sim = *p.sim;
  sim.Attach(keys);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_TRUE(at.count("k") && at.count("wv"));
  for (int key = 0; key <= 16; ++key) {
    SCOPED_TRACE(key);
    if (key < 16)
      keys.Press(sim, key % 4, key / 4);
    else
      keys.Release(sim);
    ASSERT_EQ(sim.RunUntilLabel("LABEL_top", 100000), qorsim::StopReason::kReached);
    sim.Step();
    ASSERT_EQ(sim.RunUntilLabel("LABEL_scanned", 100000), qorsim::StopReason::kReached);
    const uint8_t expected = key < 16 ? static_cast<uint8_t>(kCodes[static_cast<std::size_t>(key)]) : 'N';
    EXPECT_EQ(sim.Read(at.at("k")), expected);
    EXPECT_EQ(sim.Read(at.at("wv") + 1), expected);
    EXPECT_EQ(sim.Read(at.at("wv")), 0x5A);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, KeypadRun, ::testing::Values("16F877A", "18F452"));

// The key matrix on one port of a class.
struct KeypadWiring {
  const char* device;
  const char* port;  // as the settings name it
  std::size_t portIndex;
  std::array<std::string, 4> outputs, inputs;  // the pins of lines 0..3
  int outputLines, inputLines;                 // the lines wired, from line 0
};

class KeypadCodesRun : public ::testing::TestWithParam<KeypadWiring> {};

// Each code comes back from its key; a build holds a code for each key it
// wires and one for no key.
void ExpectCodesComeBack(const KeypadWiring& w, const std::vector<int>& codes) {
  struct Key {
    int output, input;
  };
  std::vector<Key> keys;
  for (int k = 0; k < w.inputLines; ++k)
    for (int r = 0; r < w.outputLines; ++r) keys.push_back({r, k});
  const std::size_t perBuild = keys.size() + 1;
  int returned = 0;
  for (std::size_t first = 0; first < codes.size(); first += perBuild) {
    // The build's codes, the last for no key; the last build repeats the first codes.
    std::vector<int> used;
    for (std::size_t i = 0; i < perBuild; ++i) used.push_back(codes[(first + i) % codes.size()]);
    const auto configure = [&](veldrano::ProjectModel& m) {
      for (std::size_t line = 0; line < 4; ++line) {
        const bool output = static_cast<int>(line) < w.outputLines, input = static_cast<int>(line) < w.inputLines;
        m.KeypadSettings.Cek6[line] = output;
        m.KeypadSettings.Cek6[4 + line] = input;
        m.PinAssignment[4 + line] = output ? std::string(w.port) + "," + w.outputs[line].substr(2) : "";
        m.PinAssignment[8 + line] = input ? std::string(w.port) + "," + w.inputs[line].substr(2) : "";
        if (input) m.PinDirection[w.portIndex][static_cast<std::size_t>(w.inputs[line][2] - '0')] = 1;
      }
      for (std::size_t i = 0; i < keys.size(); ++i)
        m.KeypadSettings.CommRet[static_cast<std::size_t>(keys[i].output + 4 * keys[i].input)] =
            std::string(1, static_cast<char>(used[i]));
      m.KeypadSettings.CommRet[16] = std::string(1, static_cast<char>(used.back()));
      m.KeypadSettings.KeybEnable = 1;
    };
    SCOPED_TRACE("codes from " + std::to_string(used.front()));
    qorsim::BasicProgram p = Build({"DIM k AS BYTE", "top:", "INPUT k", "scanned:", "GOTO top"}, w.device,
                                   "keypad_codes", configure);
    ASSERT_TRUE(p.sim);
    qorsim::KeyMatrix matrix(w.outputs, w.inputs);
    qorsim::Simulator& sim = *p.sim;
    sim.Attach(matrix);
    const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
    ASSERT_TRUE(at.count("k"));
    for (std::size_t i = 0; i < perBuild; ++i) {
      if (i < keys.size())
        matrix.Press(sim, keys[i].output, keys[i].input);
      else
        matrix.Release(sim);
      ASSERT_EQ(sim.RunUntilLabel("LABEL_top", 100000), qorsim::StopReason::kReached);
      sim.Step();
      ASSERT_EQ(sim.RunUntilLabel("LABEL_scanned", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(sim.Read(at.at("k")), used[i]) << "code " << used[i];
      ++returned;
    }
  }
  EXPECT_GE(returned, static_cast<int>(codes.size()));
}

// Every code the Keypad page takes (32 to 255 but 127, "@" and the double
// quote) comes back from its key through the settings file, the blank, the
// apostrophe, the backslash, the comma and the semicolon among them, on every
// class.
TEST_P(KeypadCodesRun, EveryCodeOfThePageComesBackFromItsKey) {
  std::vector<int> codes;
  for (int code = 32; code <= 255; ++code)
    if (code != 127 && code != '@' && code != '"') codes.push_back(code);
  ASSERT_EQ(codes.size(), 221u);
  ExpectCodesComeBack(GetParam(), codes);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, KeypadCodesRun,
    ::testing::Values(KeypadWiring{"16F877A", "PORTC", 2, {"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"}, 4, 4},
                      KeypadWiring{"18F452", "PORTC", 2, {"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"}, 4, 4},
                      KeypadWiring{"16F84A", "PORTB", 1, {"RB0", "RB1", "RB2", "RB3"}, {"RB4", "RB5", "RB6", "RB7"}, 4, 4},
                      KeypadWiring{"16F628A", "PORTB", 1, {"RB0", "RB1", "RB2", "RB3"}, {"RB4", "RB5", "RB6", "RB7"}, 4, 4},
                      // Six pins: three output lines and two input lines; GP3 stands in for the lines not wired.
                      KeypadWiring{"12F675", "GPIO", 0, {"GP0", "GP1", "GP2", "GP3"}, {"GP4", "GP5", "GP3", "GP3"}, 3, 2}),
    [](const auto& info) { return std::string("Q") + info.param.device; });

// Every LCD statement and INPUT assemble with the options of Build all.
TEST(LcdBuildAll, ProgramWithTheLcdAndTheKeypadAssemblesWithoutErrors) {
  const Lines source = {"DIM k AS BYTE",
                        "DIM wv AS WORD",
                        "DIM lv AS LONG",
                        "INPUT k",
                        "PRINT \"k=\" & k & wv & lv & .13 & 'x' & B'0101'",
                        "LOCATE 1 0",
                        "CLS",
                        "CURSOR 0 1",
                        "ON LCD",
                        "OFF LCD",
                        "ROTATE LCD RIGHT",
                        "ROTATE CURSOR LEFT",
                        "RESET",
                        "INPUT wv 0",
                        "INPUT lv 2"};
  const LcdCase k{"16F877A", Bus::HighNibble, true};
  qorsim::BasicProgram p = Build(source, "16F877A", "build_all", [k](veldrano::ProjectModel& m) {
    ShowLcd(k)(m);
    ShowKeypad(m);
  });
  ASSERT_TRUE(p.sim);
  const qorsim::Assembly run = qorsim::RunHalvoren(p.asmFile, veldrano::ui::AssemblerArguments("16F877A", ""));
  const std::string errors = qorsim::ReadOutputText(run.errorFile);
  EXPECT_EQ(run.exitCode, 0) << run.output << errors;
  EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
}

// Reset Times shorter than any command needs (1 and 37 us) and just above
// Clear's wait (1600 us), at 8 MHz and at 40 MHz on the 18 series: the
// display model takes no byte while busy and shows what the program wrote,
// with LOCATE and CLS right after the start-up.
TEST(LcdStartUpShortResetRun, NoByteWhileBusyAtEveryResetTime) {
  struct Case {
    LcdCase lcd;
    const char* oscillator;
    double cyclesPerMicrosecond;
  };
  const Case kRuns[] = {
      {{"16F877A", Bus::Eight, false}, "8000000", 2.0},     {{"16F877A", Bus::HighNibble, false}, "8000000", 2.0},
      {{"16F877A", Bus::LowNibble, true}, "8000000", 2.0},  {{"18F452", Bus::Eight, false}, "40000000", 10.0},
      {{"18F452", Bus::HighNibble, false}, "40000000", 10.0}, {{"18F452", Bus::Eight, true}, "40000000", 10.0},
  };
  for (const Case& k : kRuns) {
    for (const char* reset : {"1", "37", "1600"}) {
      const std::string name = "short_" + CaseName(k.lcd) + "_" + k.oscillator + "_" + reset;
      SCOPED_TRACE(name);
      qorsim::BasicProgram program = Build({"\tCLS\t' at once", "\tLOCATE 2 3", "\tPRINT \"AB\"", "\tLOCATE 1 0",
                                            "\tPRINT \"CD\" ' comment", "shown:", "\tGOTO shown"},
                                           k.lcd.device, name, [&](veldrano::ProjectModel& m) {
                                             ShowLcd(k.lcd)(m);
                                             m.OscillatorHz = k.oscillator;
                                             m.LcdLineAddress[4] = reset;
                                           });
      ASSERT_TRUE(program.sim);
      qorsim::CharacterLcd lcd(Wiring(k.lcd), k.cyclesPerMicrosecond, 15000);
      program.sim->Attach(lcd);
      ASSERT_EQ(program.sim->RunUntilLabel("LABEL_shown", 20000000), qorsim::StopReason::kReached);
      EXPECT_EQ(lcd.WritesWhileBusy(), 0);
      EXPECT_EQ(lcd.Line(1), "CD");
      EXPECT_EQ(lcd.Line(2), "   AB");
    }
  }
}

}  // namespace
