// DECASC, DECBCD and the serial seven-segment display compiled from BASIC,
// assembled with Halvoren and run on the simulator: the digit variables hold
// the codes, and a display driver chip on the pins receives the frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "basic_program.h"
#include "halvoren_runner.h"
#include "serial_display.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const auto& kSegments = qorsim::kSevenSegmentDigits;

Lines Dims(const std::string& type, const Lines& names) {
  Lines out;
  for (const std::string& n : names) out.push_back("DIM " + n + " AS " + type);
  return out;
}

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A device and the port that carries the display's three lines on bits 0 to 2.
struct DisplayTarget {
  const char* device;
  const char* port = "PORTB";
  const char* tris = "TRISB";
  const char* prefix = "RB";
};
void PrintTo(const DisplayTarget& t, std::ostream* out) { *out << t.device << " on " << t.port; }

void ShowDisplayOn(veldrano::ProjectModel& m, const std::string& port) {
  m.DisplaySettings.DispEnable = 1;
  m.DisplaySettings.COB6 = {port + ",0", port + ",1", port + ",2", ""};
  m.DisplaySettings.TEXT5 = "500000";
}
void ShowDisplay(veldrano::ProjectModel& m) { ShowDisplayOn(m, "PORTB"); }

class DecimalDisplayRun : public ::testing::TestWithParam<DisplayTarget> {
 protected:
  static void ShowDisplayHere(veldrano::ProjectModel& m) { ShowDisplayOn(m, GetParam().port); }
  // The program's line that makes the display's pins outputs.
  static std::string Outputs() { return std::string(GetParam().tris) + " = .0"; }
  // Builds the program and runs one pass of its main code.
  bool Run(const Lines& source, const std::string& name,
           const std::function<void(veldrano::ProjectModel&)>& configure = ShowDisplayHere) {
    const std::string device = GetParam().device;
    const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("decimal_run") / name / device;
    std::filesystem::remove_all(folder);
    try {
      program_ = qorsim::BuildBasicProgram(source, device, folder, configure);
      qorsim::LoadListingLineLabels(*program_.sim, folder / "prog.LST");
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
    at_ = qorsim::CblockAddresses(program_.asmLines);
    qorsim::Simulator& sim = *program_.sim;
    sim.Attach(display_);
    // The factory's oscillator calibration in the last word, which the main
    // code calls on each pass.
    if (sim.Registers().count("OSCCAL")) sim.LoadWords(sim.Device().programWords - 1, {0x3480});
    if (sim.RunUntilLabel("LABELmain", 10000) != qorsim::StopReason::kReached) return false;
    sim.Step();
    return sim.RunUntilLabel("LABELmain", 2000000) == qorsim::StopReason::kReached;
  }
  std::vector<uint32_t> Bytes(const Lines& names) {
    std::vector<uint32_t> out;
    for (const std::string& name : names) {
      auto it = at_.find(name);
      if (it == at_.end()) {
        ADD_FAILURE() << "no address for " << name;
        continue;
      }
      out.push_back(program_.sim->Read(it->second));
    }
    return out;
  }

  qorsim::BasicProgram program_;
  qorsim::NameAddresses at_;
  qorsim::SerialDisplay display_{Pin(0), Pin(1), Pin(2)};

 private:
  static std::string Pin(int bit) { return GetParam().prefix + std::to_string(bit); }
};

std::vector<uint32_t> Ascii(const std::string& digits) { return {digits.begin(), digits.end()}; }

// Byte work registers: Mov@L steps and a one-byte routine.
TEST_P(DecimalDisplayRun, ByteProgramConvertsToAsciiAndSegments) {
  const Lines source = Join(
      {Dims("BYTE", {"num", "a1", "a2", "a3", "z1", "z2", "z3", "s1", "s2", "s3"}),
       {"num = .255", "DECASC num a1 a2 a3", "num = .0", "DECASC num z1 z2 z3", "num = .47", "DECBCD num s1 s2 s3"}});
  ASSERT_TRUE(Run(source, "byte"));
  EXPECT_EQ(Bytes({"a1", "a2", "a3"}), Ascii("255"));
  EXPECT_EQ(Bytes({"z1", "z2", "z3"}), Ascii("000"));
  EXPECT_EQ(Bytes({"s1", "s2", "s3"}), (std::vector<uint32_t>{0x3F, 0x66, 0x07}));
}

// Word work registers: a word through Mov@LH, a byte too; then DECBCD of
// 1234 shown with DISPLAYBCD, and two bytes shown as hexadecimal digits.
TEST_P(DecimalDisplayRun, WordProgramConvertsAndTheDisplayReceivesTheFrames) {
  const Lines source =
      Join({Dims("WORD", {"wide"}),
            Dims("BYTE", {"num", "w1", "w2", "w3", "w4", "w5", "a1", "a2", "a3", "k1", "k2", "k3", "k4", "k5", "hx"}),
            {"wide = .65535", "DECASC wide w1 w2 w3 w4 w5", "num = .255", "DECASC num a1 a2 a3", "wide = .1234",
             "DECBCD wide k1 k2 k3 k4 k5", Outputs(), "DISPLAYBCD k2 & k3 & k4 & k5", "hx = 0xAB",
             "DISPLAYEX 0x12 & hx", "DISPLAYBCD 0x76"}});
  ASSERT_TRUE(Run(source, "word"));
  EXPECT_EQ(Bytes({"w1", "w2", "w3", "w4", "w5"}), Ascii("65535"));
  EXPECT_EQ(Bytes({"a1", "a2", "a3"}), Ascii("255"));
  EXPECT_EQ(Bytes({"k1", "k2"}), (std::vector<uint32_t>{kSegments[0], kSegments[1]}));

  // Three frames of 36 pulses: start, 32 segment bits, three closing bits.
  EXPECT_EQ(display_.Pulses(), 3 * 36);
  ASSERT_EQ(display_.Frames().size(), 3u);
  using Digits = std::array<uint8_t, 4>;
  EXPECT_EQ(display_.Frames()[0].digits, (Digits{kSegments[1], kSegments[2], kSegments[3], kSegments[4]}));
  EXPECT_EQ(display_.Frames()[1].digits, (Digits{kSegments[1], kSegments[2], kSegments[0xA], kSegments[0xB]}));
  EXPECT_EQ(display_.Frames()[2].digits, (Digits{0x76, 0, 0, 0}));  // blanks fill the frame
  for (const qorsim::DisplayFrame& frame : display_.Frames()) EXPECT_EQ(frame.closing, 0b111);
  EXPECT_GE(display_.ShortestHigh(), 1u);
  EXPECT_GE(display_.ShortestLow(), 1u);
}

// Long work registers: Mov@LHU for a long and for a byte, three-byte routine.
TEST_P(DecimalDisplayRun, LongProgramConvertsAllEightDigits) {
  const Lines source =
      Join({Dims("LONG", {"big"}),
            Dims("BYTE", {"num", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "a1", "a2", "a3"}),
            {"big = .16777215", "DECASC big l1 l2 l3 l4 l5 l6 l7 l8", "num = .255", "DECASC num a1 a2 a3"}});
  ASSERT_TRUE(Run(source, "long"));
  EXPECT_EQ(Bytes({"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"}), Ascii("16777215"));
  EXPECT_EQ(Bytes({"a1", "a2", "a3"}), Ascii("255"));
}

// Each item sends its literal's value in every form, and a tab in a text as
// its code.
TEST_P(DecimalDisplayRun, LiteralItemsSendTheirValuesInEveryForm) {
  const Lines source = {Outputs(), "DISPLAYEX 0x12 & .52", "DISPLAYEX b'1010110' & 'x'", "DISPLAYEX .154 & 0x0",
                        "DISPLAYBCD \"\t\" & .5"};
  ASSERT_TRUE(Run(source, "forms"));
  using Digits = std::array<uint8_t, 4>;
  ASSERT_EQ(display_.Frames().size(), 4u);
  EXPECT_EQ(display_.Frames()[0].digits, (Digits{kSegments[1], kSegments[2], kSegments[3], kSegments[4]}));
  EXPECT_EQ(display_.Frames()[1].digits, (Digits{kSegments[5], kSegments[6], kSegments[7], kSegments[8]}));
  EXPECT_EQ(display_.Frames()[2].digits, (Digits{kSegments[9], kSegments[0xA], kSegments[0], kSegments[0]}));
  EXPECT_EQ(display_.Frames()[3].digits, (Digits{'\t', 5, 0, 0}));
}

// A slow display clock: each half period waits in LABEL_DELAYDISP (25 cycles
// at 20 MHz and 100 kHz), and the frame still arrives whole.
TEST_P(DecimalDisplayRun, SlowClockHalfPeriodsLastTheirCycles) {
  const Lines source = {"DIM num AS BYTE", Outputs(), "num = .5", "DISPLAYBCD num & .1 & .2"};
  ASSERT_TRUE(Run(source, "slow", [](veldrano::ProjectModel& m) {
    ShowDisplayHere(m);
    m.OscillatorHz = "20000000";
    m.DisplaySettings.TEXT5 = "100000";
  }));
  ASSERT_EQ(display_.Frames().size(), 1u);
  EXPECT_EQ(display_.Frames()[0].digits, (std::array<uint8_t, 4>{5, 1, 2, 0}));
  EXPECT_EQ(display_.Pulses(), 36);
  EXPECT_GE(display_.ShortestHigh(), 25u);
  EXPECT_GE(display_.ShortestLow(), 25u);
}

INSTANTIATE_TEST_SUITE_P(Devices, DecimalDisplayRun,
                         ::testing::Values(DisplayTarget{"16F84A"}, DisplayTarget{"16F628A"}, DisplayTarget{"16F877A"},
                                           DisplayTarget{"18F452"}, DisplayTarget{"12F675", "GPIO", "TRISIO", "GP"}),
                         [](const auto& info) { return std::string(info.param.device); });

// The program of every statement assembles with the options of Build all.
TEST(DecimalDisplayBuild, ProgramWithEveryStatementAssemblesWithoutErrors) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("decimal_run") / "build_all";
  std::filesystem::remove_all(folder);
  const Lines source = {"DIM num AS BYTE",
                        "DIM wide AS WORD",
                        "DIM d1 AS BYTE",
                        "DIM d2 AS BYTE",
                        "DIM d3 AS BYTE",
                        "DIM d4 AS BYTE",
                        "DIM d5 AS BYTE",
                        "DIM el(2) AS BYTE",
                        "DECASC num d1 d2 d3",
                        "DECBCD wide d1 d2 d3 d4 d5",
                        "DECBCD num el(0) el(1) el(2)",
                        "DISPLAYEX wide",
                        "DISPLAYBCD \"12\" & num",
                        "DISPLAYEX .0"};
  qorsim::BasicProgram p;
  try {
    p = qorsim::BuildBasicProgram(source, "16F877A", folder, ShowDisplay);
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(p.asmFile, veldrano::ui::AssemblerArguments("16F877A", ""));
  const std::string errors = qorsim::ReadOutputText(run.errorFile);
  EXPECT_EQ(run.exitCode, 0) << run.output << errors;
  EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
}

}  // namespace
