// The software PWM burst, the dot-matrix display statements and GP2IN
// compiled from BASIC, assembled and run on the simulator: the pin's levels
// and their lengths, what the display chips received, the stored distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

#include "adc_converter.h"
#include "basic_program.h"
#include "dot_matrix_display.h"
#include "pins.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/peripherals/dot_matrix_run_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

using Configure = std::function<void(veldrano::ProjectModel&)>;

std::filesystem::path Folder(const std::string& name) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("pwm_matrix_gp2_run") / name;
  std::filesystem::remove_all(folder);
  return folder;
}

// At 4 MHz; a failure of the compile or the assembly leaves no simulator.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure) {
  try {
    const std::filesystem::path folder = Folder(name);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, folder, [&](veldrano::ProjectModel& m) {
      m.OscillatorHz = "4000000";
      configure(m);
      // The compile reads the pin and A/D choices back from its settings.
      veldrano::MemoryMessageBox messages;
      if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
    });
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

qorsim::BasicProgram BuildPwm(const Lines& source, const std::string& name, int16_t edge) {
  return Build(source, "16F84A", name, [&](veldrano::ProjectModel& m) {
    m.PwmSettings.PWMresa = 100;
    m.PwmSettings.PWMedga = edge;
  });
}

uint32_t ValueOf(const qorsim::BasicProgram& p, const std::string& name, int bytes) {
  const uint32_t at = qorsim::CblockAddresses(p.asmLines).at(name);
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p.sim->Read(at + static_cast<uint32_t>(i));
  return v;
}

long CountOf(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

}  // namespace

// PWM RB0 20000 d with 100 steps at 4 MHz: a step of 200 us, 188 cycles of
// wait and 12 of loop. The pin takes its starting level 9 cycles into the
// statement, the steps begin at 15, the level changes 3 cycles before the
// end of step d (the change costs the step one cycle more) and the period
// ends after the hundredth step. A duty of 0 holds the other level all the
// period: the pin, low already, never changes; a duty of 100 holds the
// starting level all the period.
TEST(SoftPwmRun, PinHoldsEachLevelForItsSteps) {
  constexpr uint64_t kStart = 9, kSteps = 15, kStep = 200;
  using Trace = std::vector<std::pair<uint64_t, bool>>;
  struct Case {
    int duty;
    int16_t edge;
    Trace trace;
  };
  const Case cases[] = {{30, 0, {{kStart, true}, {kSteps + 30 * kStep - 3, false}}},
                        {100, 0, {{kStart, true}}},
                        {1, 1, {{kSteps + kStep - 3, true}}},  // starts low, as the pin already is
                        {0, 0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.duty);
    qorsim::BasicProgram p =
        BuildPwm({"DIM d AS BYTE", "d = ." + std::to_string(k.duty), "start:", "PWM RB0 20000 d", "done:", "GOTO done"},
                 "duty" + std::to_string(k.duty), k.edge);
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_start", 100000), qorsim::StopReason::kReached);
    p.sim->Pins().ClearTrace();
    const uint64_t begin = p.sim->Cycles();
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->Cycles() - begin, kSteps + 100 * kStep + (k.duty > 0 && k.duty < 100 ? 1 : 0));
    Trace trace;
    for (const auto& [cycle, level] : p.sim->Pins().History("RB0")) trace.emplace_back(cycle - begin, level);
    EXPECT_EQ(trace, k.trace);
  }
}

// The devices without a CCP module, at 4 and 20 MHz, a PORT pin or a GPIO
// pin by its name or by an alias: PWM pin 20000 30 with 100 steps keeps the
// pin at its starting level for 30 steps of 200 us and the period lasts 100
// steps, each within 1 %.
struct PwmTarget {
  const char* device;
  const char* pin;      // as the program names it
  const char* simPin;
  int megahertz;
  int port;  // index of the pin's port in the settings
  int bit = 0;
  const char* declaration = "";  // a DIM that names the pin
};
void PrintTo(const PwmTarget& t, std::ostream* out) { *out << t.device << " " << t.pin << " " << t.megahertz << " MHz"; }

class SoftPwmTiming : public ::testing::TestWithParam<PwmTarget> {};

TEST_P(SoftPwmTiming, StepsLastTheirTimeOnEveryDevice) {
  const PwmTarget t = GetParam();
  qorsim::BasicProgram p = Build(
      {t.declaration, "DIM d AS BYTE", "d = .30", "start:", std::string("PWM ") + t.pin + " 20000 d", "done:",
       "GOTO done"},
      t.device, std::string("timing_") + t.device + "_" + t.pin + "_" + std::to_string(t.megahertz),
      [&](veldrano::ProjectModel& m) {
        m.OscillatorHz = std::to_string(t.megahertz * 1000000);
        m.PwmSettings.PWMresa = 100;
        m.PwmSettings.PWMedga = 0;
        m.PinDirection[t.port][static_cast<std::size_t>(t.bit)] = 0;
      });
  ASSERT_TRUE(p.sim);
  // The factory's oscillator calibration in the last word, which start-up calls.
  if (p.sim->Registers().count("OSCCAL")) p.sim->LoadWords(p.sim->Device().programWords - 1, {0x3480});
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_start", 500000), qorsim::StopReason::kReached);
  p.sim->Pins().ClearTrace();
  const uint64_t begin = p.sim->Cycles();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 500000), qorsim::StopReason::kReached);
  const double step = 200.0 * t.megahertz / 4;
  EXPECT_NEAR(static_cast<double>(p.sim->Cycles() - begin), 100 * step, 0.01 * 100 * step);
  const auto trace = p.sim->Pins().History(t.simPin);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_TRUE(trace[0].second);
  EXPECT_NEAR(static_cast<double>(trace[1].first - trace[0].first), 30 * step, 0.01 * 30 * step);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoftPwmTiming,
                         ::testing::Values(PwmTarget{"16F84A", "RB0", "RB0", 4, 1}, PwmTarget{"16F84A", "RB0", "RB0", 20, 1},
                                           PwmTarget{"12F675", "GP2", "GP2", 4, 0, 2},
                                           PwmTarget{"12F675", "fan", "GP2", 20, 0, 2, "DIM fan AS GPIO 2"}),
                         [](const auto& info) {
                           return std::string("P") + info.param.device + "_" + info.param.pin + "_" +
                                  std::to_string(info.param.megahertz);
                         });

// ---- MATRIX

using veldrano::compiler::testing::kMatrixOnPortB;
using veldrano::compiler::testing::kMatrixOnPortD;
using veldrano::compiler::testing::MatrixDisplay;
using veldrano::compiler::testing::MatrixTarget;
using veldrano::compiler::testing::MatrixWiring;

// One chip: the first item at digit address 3, a string's characters one
// cell each, the items after it pushed right; a cell left empty keeps what
// its register held (0).
TEST(MatrixRun, PrintFillsTheCellsOfOneChip) {
  struct Case {
    const char* items;
    std::string shown;  // digit addresses 3 to 0
  };
  for (const Case& k : {Case{"\"AB\" & x", std::string("ABC") + '\0'}, Case{".1 & \"XY\" & x", "\x01XYC"},
                        Case{"\"AB\" & \"CD\"", "ABCD"}}) {
    SCOPED_TRACE(k.items);
    qorsim::BasicProgram p =
        Build({"DIM x AS BYTE", "x = 0x43", std::string("MATRIX PRINT ") + k.items, "done:", "GOTO done"}, "16F877A",
              "matrix_one", MatrixWiring(1));
    ASSERT_TRUE(p.sim);
    qorsim::DotMatrixDisplay display = MatrixDisplay(1);
    p.sim->Attach(display);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(display.Text(0), k.shown);
    EXPECT_EQ(display.Writes().size(), 4u);
  }
}

// Two chips: the first four characters go to the first chip (select high),
// the next four to the second. The control words reach both chips; ATTRIB
// reads a character of the second chip back, sets its attribute bit and
// writes the attribute word to that chip only.
TEST(MatrixRun, TwoChipsTakeFourCharactersEachAndTheirControlWords) {
  MatrixTarget portD18 = kMatrixOnPortD;
  portD18.device = "18F452";
  for (const MatrixTarget& t : {kMatrixOnPortD, portD18, kMatrixOnPortB}) {
    SCOPED_TRACE(t.device);
    qorsim::BasicProgram p =
        Build({"MATRIX PRINT \"ABCDEFGH\"", "shown:", "MATRIX BRGHT 2", "MATRIX BLINK 1", "MATRIX CLEAR", "MATRIX TEST",
               "MATRIX PRINT \"ABCDEFGH\"", "MATRIX ATTRIB 1, 2, 3, 1", "done:", "GOTO done"},
              t.device, std::string("matrix_two_") + t.device, MatrixWiring(2, t));
    ASSERT_TRUE(p.sim);
    if (t.internalOscillator) {
      EXPECT_EQ(CountOf(p.asmLines, "\t__CONFIG  0x3F70"), 1);
    }
    qorsim::DotMatrixDisplay display = MatrixDisplay(2, t);
    p.sim->Attach(display);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_shown", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(display.Text(0), "ABCD");
    EXPECT_EQ(display.Text(1), "EFGH");
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(display.ControlWords(0), (std::vector<uint8_t>{2, 34, 128, 64}));
    EXPECT_EQ(display.ControlWords(1), (std::vector<uint8_t>{2, 34, 128, 64, 30}));
    EXPECT_EQ(display.Character(1, 2), 'F' | 0x80);
    EXPECT_EQ(display.Text(0), "ABCD");
    EXPECT_EQ(display.Character(1, 3), 'E');
  }
}

// The level, the blink flag and the attribute's chip, digit, attribute and
// switch in every literal form: each reaches the display by its value.
TEST(MatrixRun, LevelsDigitsAndAttributesTakeEveryLiteralForm) {
  struct Form {
    const char* level;   // 2
    const char* blink;   // 1
    const char* attrib;  // chip 1, digit 2, attribute 3, on
  };
  const Form forms[] = {{"2", "1", "1, 2, 3, 1"},
                        {".2", ".1", "1 .2 .3 1"},
                        {"0x2", "0X1", "0x1, 0x2, 0x3, 0x1"},
                        {"b'10'", "B'1'", "b'1' b'10' b'11' b'1'"}};
  MatrixTarget portD18 = kMatrixOnPortD;
  portD18.device = "18F452";
  for (const MatrixTarget& t : {kMatrixOnPortD, portD18}) {
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(t.device) + " " + f.level);
      qorsim::BasicProgram p = Build({"MATRIX PRINT \"ABCDEFGH\"", std::string("MATRIX BRGHT ") + f.level,
                                      std::string("MATRIX BLINK ") + f.blink, std::string("MATRIX ATTRIB ") + f.attrib,
                                      "done:", "GOTO done"},
                                     t.device, std::string("matrix_forms_") + t.device, MatrixWiring(2, t));
      ASSERT_TRUE(p.sim);
      qorsim::DotMatrixDisplay display = MatrixDisplay(2, t);
      p.sim->Attach(display);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(display.ControlWords(0), (std::vector<uint8_t>{2, 34}));
      EXPECT_EQ(display.ControlWords(1), (std::vector<uint8_t>{2, 34, 30}));
      EXPECT_EQ(display.Character(1, 2), 'F' | 0x80);
    }
  }
}

// ---- GP2IN

// Sensor 0 on `pin`, right-justified results, every pin an analog input.
void Gp2Sensor(veldrano::ProjectModel& m, const std::string& pin) {
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = pin;
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.AppAnsel = "0000000000011111";
  for (auto& port : m.PinDirection) port.fill(1);
}

// Sensor 0 on an analog pin: 6787 / (reading - 3) - 4 into a byte, a byte
// and a word; the routine is written once and called by each statement.
// AN5 and ANS5 both name channel 5.
TEST(Gp2Run, ReadingsBecomeDistances) {
  struct Case {
    const char* device;
    const char* pin;
    int channel;
  };
  for (const Case k :
       {Case{"16F877A", "AN5", 5}, Case{"16F877A", "ANS5", 5}, Case{"18F452", "AN5", 5}, Case{"12F675", "AN3", 3}}) {
    SCOPED_TRACE(std::string(k.device) + " " + k.pin);
    qorsim::BasicProgram p = Build({"DIM d1 AS BYTE", "DIM d2 AS BYTE", "DIM d3 AS WORD", "GP2IN 0, d1",
                                    "r1:", "GP2IN 0, d2", "r2:", "GP2IN 0, d3", "done:", "GOTO done"},
                                   k.device, std::string("gp2_") + k.device + k.pin,
                                   [&](veldrano::ProjectModel& m) { Gp2Sensor(m, k.pin); });
    ASSERT_TRUE(p.sim);
    EXPECT_EQ(CountOf(p.asmLines, "LABEL_GP2"), 1);
    EXPECT_EQ(CountOf(p.asmLines, "        call    LABEL_GP2"), 3);
    qorsim::AdcConverter adc;
    p.sim->Attach(adc);
    adc.SetValue(k.channel, 503);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r1", 200000), qorsim::StopReason::kReached);
    adc.SetValue(k.channel, 100);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_r2", 200000), qorsim::StopReason::kReached);
    adc.SetValue(k.channel, 1000);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(ValueOf(p, "d1", 1), 9u);
    EXPECT_EQ(ValueOf(p, "d2", 1), 65u);
    EXPECT_EQ(ValueOf(p, "d3", 2), 2u);
    ASSERT_EQ(adc.Conversions().size(), 3u);
    for (const auto& conversion : adc.Conversions()) EXPECT_EQ(conversion.channel, k.channel);
  }
}

// ---- Build all

// Each statement in a program assembled for devices of each core family
// with Build all's options: no compile or assembler error.
TEST(PwmMatrixGp2Build, ProgramsAssembleOnEachDevice) {
  const Lines matrix = {
      "MATRIX PRINT \"AB\" & x & .1", "MATRIX BRGHT 1",          "MATRIX BLINK 1", "MATRIX CLEAR", "MATRIX TEST",
      "MATRIX ATTRIB 0, 1, 2, 1",     "MATRIX ATTRIB 1, 0, 0, 0"};
  const Lines gp2 = {"GP2IN 0, x", "GP2IN 0, wd"};
  const Lines pwm = {"PWM RA0 20000 x", "PWM RA1 5000 x"};
  struct Case {
    const char* device;
    std::vector<const Lines*> parts;
    std::string bus, port;  // the display's bus and the port of its control pins
    std::string sensor;
  };
  const Case cases[] = {
      {"16F877A", {&matrix, &gp2}, "PORTD0/7", "PORTB", "AN5"},
      {"16F84A", {&matrix, &pwm}, "PORTB0/7", "PORTA", ""},
      {"12F675", {&gp2}, "", "", "AN3"},
      {"18F452", {&matrix, &gp2}, "PORTD0/7", "PORTB", "AN5"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.device);
    Lines source = {"DIM x AS BYTE", "DIM wd AS WORD"};
    for (const Lines* part : k.parts) source.insert(source.end(), part->begin(), part->end());
    source.insert(source.end(), {"done:", "GOTO done"});
    qorsim::BasicProgram p = Build(source, k.device, std::string("build_") + k.device, [&](veldrano::ProjectModel& m) {
      m.PwmSettings.PWMresa = 50;
      if (!k.bus.empty()) {
        // 16F84A: five pins besides the bus, so RD shares RA4 with WR
        // (enough for the assembly).
        const std::string p = k.port + ",";
        const std::string rd = k.port == "PORTA" ? "4" : "5";
        m.Matrix = {p + "0", p + "1", p + "2", k.bus, p + "3", p + rd, p + "4", true, 2};
      }
      if (!k.sensor.empty()) Gp2Sensor(m, k.sensor);
      // The display's pins stay outputs beside the sensor's analog inputs.
      if (!k.bus.empty())
        for (const std::string& port : {k.port, k.bus.substr(0, 5)})
          m.PinDirection[static_cast<std::size_t>(port[4] - 'A')].fill(0);
    });
    EXPECT_TRUE(p.sim);
  }
}
