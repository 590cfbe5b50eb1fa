// The graphic-LCD library and statements compiled from BASIC, assembled with
// Build all's options and run on the simulator against the two-controller
// display model wired as glcd_test_support.h says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "basic_program.h"
#include "common/scratch_test_support.h"
#include "graphic_lcd.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/glcd/glcd_run_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;

struct GlcdCase {
  const char* device;
  const char* oscillator;
  bool busyTest;
};
void PrintTo(const GlcdCase& k, std::ostream* out) {
  *out << k.device << " at " << k.oscillator << (k.busyTest ? " polling busy" : "");
}

// The wiring of the tests with the bus and the control pins as outputs.
void WireGlcd(veldrano::ProjectModel& m, bool busyTest) {
  veldrano::compiler::testing::WireGlcd(m);
  m.GLcd.BusyTest = busyTest;
  m.GLcd.font[0] = true;
  veldrano::compiler::testing::GlcdPinsAsOutputs(m);
}

// One folder per test and case: ctest runs them side by side.
std::filesystem::path TestFolder(const std::string& suffix = "") {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  return std::filesystem::path(VELDRANO_BINARY_DIR) / "glcd_run" / (test + suffix);
}

qorsim::BasicProgram Build(const Lines& source, const GlcdCase& k) {
  const std::filesystem::path folder = TestFolder();
  std::filesystem::remove_all(folder);
  try {
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, k.device, folder, [&](veldrano::ProjectModel& m) {
      WireGlcd(m, k.busyTest);
      m.OscillatorHz = k.oscillator;
    });
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << k.device << ": " << e.what();
    return {};
  }
}

class GlcdRun : public ::testing::TestWithParam<GlcdCase> {
 protected:
  // Runs to "LABEL_" + label; false (with a failure) when it is not reached.
  bool RunTo(qorsim::BasicProgram& p, const std::string& label) {
    const bool reached = p.sim->RunUntilLabel("LABEL_" + label, 5000000) == qorsim::StopReason::kReached;
    EXPECT_TRUE(reached) << label;
    return reached;
  }
  // The program built and loaded with the display attached; no simulator
  // when the build failed.
  qorsim::BasicProgram Start(const Lines& source) {
    qorsim::BasicProgram p = Build(source, GetParam());
    if (p.sim) p.sim->Attach(lcd);
    return p;
  }
  double CyclesPerMicrosecond() const { return std::stod(GetParam().oscillator) / 4e6; }
  // A program that polls the busy flag meets a slow controller (150 cycles
  // per write); one that does not relies on the strobe's waits (1 us).
  qorsim::GraphicLcd lcd{qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"),
                         CyclesPerMicrosecond(), GetParam().busyTest ? 150 / CyclesPerMicrosecond() : 1.0};
};

// Every statement of the library builds with Build all's options. The reset
// (at start-up and again by GLCD RESET) leaves both halves on at start line
// 0; FILL sets all 1024 bytes and CLS clears them; PSET 64, 63 sets bit 7 of
// page 7 in column 0 of the right half, LOCATE and READ read it back (a read
// moves the controller's address on, so the second READ locates again),
// NPSET clears it; a PSET for each line along the diagonal sets exactly those
// pixels; REVERSE inverts every byte; STARTLINE, OFF GLCD and ON GLCD reach
// both controllers.
TEST_P(GlcdRun, StatementsDrawOnTheDisplay) {
  const Lines source = {"DIM v AS BYTE",
                        "DIM y AS BYTE",
                        "DIM wv AS WORD",
                        "wv = 0x1234",
                        "GLCD SETFONT .0",
                        "GLCD RESET",
                        "reset_done:",
                        "GLCD FILL .255",
                        "filled:",
                        "GLCD CLS",
                        "PSET .64, .63",
                        "GLCD LOCATE .7, .64",
                        "GLCD READ v",
                        "GLCD LOCATE .7, .64",
                        "GLCD READ wv",
                        "pixel_set:",
                        "NPSET .64, .63",
                        "pixel_clear:",
                        "FOR y = .0 TO .63",
                        "PSET y, y",
                        "NEXT",
                        "NPSET .10, .10",
                        "diagonal:",
                        "GLCD REVERSE",
                        "reversed:",
                        "GLCD STARTLINE .5",
                        "OFF GLCD",
                        "off:",
                        "ON GLCD",
                        "done:",
                        "GOTO done"};
  qorsim::BasicProgram p = Start(source);
  ASSERT_TRUE(p.sim);
  lcd.FillMemory(0x5A);  // what the display holds at power-up
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);

  ASSERT_TRUE(RunTo(p, "reset_done"));
  for (int half : {0, 1}) {
    EXPECT_TRUE(lcd.DisplayOn(half));
    EXPECT_EQ(lcd.StartLine(half), 0);
    EXPECT_EQ(lcd.Page(half), 0);
    EXPECT_EQ(lcd.Column(half), 0);
  }
  ASSERT_TRUE(RunTo(p, "filled"));
  EXPECT_EQ(lcd.PixelsSet(), 128 * 64);
  ASSERT_TRUE(RunTo(p, "pixel_set"));
  EXPECT_EQ(lcd.PixelsSet(), 1);
  EXPECT_EQ(lcd.Byte(7, 64), 0x80);
  EXPECT_TRUE(lcd.Pixel(64, 63));
  EXPECT_EQ(p.sim->Read(at.at("v")), 0x80);
  EXPECT_EQ(p.sim->Read(at.at("wv")), 0x80);
  EXPECT_EQ(p.sim->Read(at.at("wv") + 1), 0x12) << "READ writes only the low byte";
  ASSERT_TRUE(RunTo(p, "pixel_clear"));
  EXPECT_EQ(lcd.PixelsSet(), 0);
  ASSERT_TRUE(RunTo(p, "diagonal"));
  EXPECT_EQ(lcd.PixelsSet(), 63);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(lcd.Pixel(k, k), k != 10) << k;
  ASSERT_TRUE(RunTo(p, "reversed"));
  EXPECT_EQ(lcd.PixelsSet(), 128 * 64 - 63);
  EXPECT_EQ(lcd.Byte(0, 0), 0xFE);
  EXPECT_EQ(lcd.Byte(1, 10), 0xFF);
  ASSERT_TRUE(RunTo(p, "off"));
  for (int half : {0, 1}) {
    EXPECT_FALSE(lcd.DisplayOn(half));
    EXPECT_EQ(lcd.StartLine(half), 5);
  }
  ASSERT_TRUE(RunTo(p, "done"));
  EXPECT_TRUE(lcd.DisplayOn(0) && lcd.DisplayOn(1));
  EXPECT_EQ(lcd.WritesIgnored(), 0);
  EXPECT_EQ(lcd.ShortStrobes(), 0);
  EXPECT_EQ(lcd.Unselected(), 0);
  if (GetParam().busyTest) {
    EXPECT_GT(lcd.BusyReads(), 1000);
  }
}

using veldrano::compiler::testing::ExpectFallingDiagonal;
using veldrano::compiler::testing::PixelBlock;
using veldrano::compiler::testing::Pixels;
using veldrano::compiler::testing::SetPixels;

// Every statement of the shapes builds with Build all's options. H_LINE and
// V_LINE set their runs end to end, RECTANGLE its four edges; LINE sets one
// pixel per column within one pixel of the straight line, the same pixels
// drawn either way, a right-to-left horizontal line and a single point;
// CIRCLE's pixels lie within one pixel of its radius. Coordinates in every
// literal form are taken by their values.
TEST_P(GlcdRun, ShapesDrawTheirPixels) {
  const Lines source = {"GLCD H_LINE .10, 0x14, b'101'", "hline:",     "GLCD CLS",
                        "GLCD V_LINE 0x1E, .40, '2'",  "vline:",     "GLCD CLS",
                        "GLCD RECTANGLE .60, .10, .100, .30", "rectangle:", "GLCD CLS",
                        "GLCD LINE .0, .63, .127, .0",  "falling:",   "GLCD CLS",
                        "GLCD LINE .127, .0, .0, .63",  "backwards:", "GLCD CLS",
                        "GLCD LINE .20, .30, .5, .30",  "leftwards:", "GLCD CLS",
                        "GLCD LINE .7, .7, .7, .7",     "point:",     "GLCD CLS",
                        "GLCD CIRCLE .64, .32, .20",    "circle:",    "done:",
                        "GOTO done"};
  qorsim::BasicProgram p = Start(source);
  ASSERT_TRUE(p.sim);
  ASSERT_TRUE(RunTo(p, "hline"));
  EXPECT_EQ(SetPixels(lcd), PixelBlock(10, 20, 5, 5));
  ASSERT_TRUE(RunTo(p, "vline"));
  EXPECT_EQ(SetPixels(lcd), PixelBlock(30, 30, 40, 50));
  ASSERT_TRUE(RunTo(p, "rectangle"));
  EXPECT_EQ(lcd.PixelsSet(), 2 * 41 + 2 * 21 - 4);
  for (const auto& [x, y] : SetPixels(lcd)) EXPECT_TRUE(x == 60 || x == 100 || y == 10 || y == 30) << x << "," << y;
  ASSERT_TRUE(RunTo(p, "falling"));
  const Pixels falling = SetPixels(lcd);
  ExpectFallingDiagonal(falling);
  ASSERT_TRUE(RunTo(p, "backwards"));
  EXPECT_EQ(SetPixels(lcd), falling);
  ASSERT_TRUE(RunTo(p, "leftwards"));
  EXPECT_EQ(SetPixels(lcd), PixelBlock(5, 20, 30, 30));
  ASSERT_TRUE(RunTo(p, "point"));
  EXPECT_EQ(SetPixels(lcd), PixelBlock(7, 7, 7, 7));
  ASSERT_TRUE(RunTo(p, "circle"));
  const Pixels circle = SetPixels(lcd);
  EXPECT_GT(circle.size(), 100u);
  for (const auto& [x, y] : circle)
    EXPECT_LE(std::abs(std::hypot(x - 64, y - 32) - 20), 1.0) << x << "," << y;
  for (const auto& [x, y] : Pixels{{84, 32}, {44, 32}, {64, 12}, {64, 52}}) EXPECT_TRUE(lcd.Pixel(x, y));
  EXPECT_EQ(lcd.WritesIgnored(), 0);
}

// The bitmap drawn at page 1, column 10 equals the 40 x 20 fixture picture
// pixel for pixel (its third page blank below line 19); a second LOADBMP of
// the same file, narrower and shorter, draws the upper left part of it.
TEST_P(GlcdRun, BitmapDrawsThePicture) {
  const std::filesystem::path picture = TestFolder("_picture") / "logo.bmp";
  std::filesystem::create_directories(picture.parent_path());
  veldrano::compiler::testing::WriteBmp24(picture, 40, 20, veldrano::compiler::testing::FixtureColour);
  const Lines source = {"GLCD LOCATE .1, .10",
                        "GLCD LOADBMP \"" + picture.string() + "\" 20 40",
                        "drawn:",
                        "GLCD CLS",
                        "GLCD LOCATE .4, .60",
                        "GLCD LOADBMP " + picture.string() + " 16 30",
                        "narrow:",
                        "done:",
                        "GOTO done"};
  qorsim::BasicProgram p = Start(source);
  ASSERT_TRUE(p.sim);
  const auto set = [](int x, int y) { return y < 20 && veldrano::compiler::testing::FixtureColour(x, y) != 0xFFFFFF; };
  const auto expect = [&](int left, int top, int columns, int lines) {
    int count = 0;
    for (int x = 0; x < columns; ++x) {
      for (int y = 0; y < lines; ++y) {
        EXPECT_EQ(lcd.Pixel(left + x, top + y), set(x, y)) << x << "," << y;
        count += set(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(lcd.PixelsSet(), count);
  };
  ASSERT_TRUE(RunTo(p, "drawn"));
  expect(10, 8, 40, 24);
  ASSERT_TRUE(RunTo(p, "narrow"));
  expect(60, 32, 30, 16);
  EXPECT_EQ(lcd.WritesIgnored(), 0);
}

// One file loaded under two font numbers is included once: twice, its table
// label would be defined twice and the program would not assemble.
TEST_P(GlcdRun, OneFontFileUnderTwoNumbersIsIncludedOnce) {
  const std::filesystem::path font = TestFolder("_font") / "twice.inc";
  std::filesystem::create_directories(font.parent_path());
  common::testing::WriteText(font, "TwiceFont\n        dt      0x00,0x00,0x00,0x5F,0x00,0x00\n");
  const Lines source = {"GLCD LOADFONT \"" + font.string() + "\" TwiceFont 3 4",
                        "GLCD LOADFONT \"" + font.string() + "\" TwiceFont 3 6", "done:", "GOTO done"};
  qorsim::BasicProgram p = Start(source);
  ASSERT_TRUE(p.sim) << "the program assembles";
  const auto included = std::count_if(p.asmLines.begin(), p.asmLines.end(), [](const std::string& line) {
    return line.starts_with("#include") && line.find("twice.inc") != std::string::npos;
  });
  EXPECT_EQ(included, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, GlcdRun,
                         ::testing::Values(GlcdCase{"16F877A", "4000000", false}, GlcdCase{"16F877A", "20000000", true},
                                           GlcdCase{"18F452", "20000000", false}, GlcdCase{"18F452", "1000000", true}),
                         [](const ::testing::TestParamInfo<GlcdCase>& info) {
                           return std::string("P") + info.param.device + "_" + info.param.oscillator +
                                  (info.param.busyTest ? "_busy" : "");
                         });

}  // namespace
