// The graphic-LCD library and statements compiled from BASIC, assembled with
// Build all's options and run on the simulator against the two-controller
// display model: data bus on port D, D/I RC0, R/W RC1, E RC2, CS1 RC3,
// CS2 RC4, RST RC5.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "basic_program.h"
#include "graphic_lcd.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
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

void WireGlcd(veldrano::ProjectModel& m, bool busyTest) {
  m.GLcd.Enable = -1;
  m.GLcd.BusyTest = busyTest ? -1 : 0;
  m.GLcd.Bus = "PORTD0/7";
  m.GLcd.Di = "PORTC,0";
  m.GLcd.Rw = "PORTC,1";
  m.GLcd.E = "PORTC,2";
  m.GLcd.Cs1 = "PORTC,3";
  m.GLcd.Cs2 = "PORTC,4";
  m.GLcd.Reset = "PORTC,5";
  m.GLcd.font[0] = -1;
  for (int bit = 0; bit < 8; ++bit) m.PinDirection[3][bit] = 0;
  for (int bit = 0; bit < 6; ++bit) m.PinDirection[2][bit] = 0;
}

qorsim::BasicProgram Build(const Lines& source, const GlcdCase& k) {
  static int serial = 0;
  const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "glcd_run" /
                                       (std::string(k.device) + "_" + std::to_string(++serial));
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
  // A program that polls the busy flag meets a slow controller (150 cycles
  // per write); one that does not relies on the strobe's waits (1 us).
  qorsim::GraphicLcd Display() {
    const double cyclesPerMicrosecond = std::stod(GetParam().oscillator) / 4e6;
    return qorsim::GraphicLcd(qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"),
                              cyclesPerMicrosecond, GetParam().busyTest ? 150 / cyclesPerMicrosecond : 1.0);
  }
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
  qorsim::BasicProgram p = Build(source, GetParam());
  ASSERT_TRUE(p.sim);
  qorsim::GraphicLcd lcd = Display();
  p.sim->Attach(lcd);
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
  if (GetParam().busyTest) EXPECT_GT(lcd.BusyReads(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Devices, GlcdRun,
                         ::testing::Values(GlcdCase{"16F877A", "4000000", false}, GlcdCase{"16F877A", "20000000", true},
                                           GlcdCase{"18F452", "20000000", false}, GlcdCase{"18F452", "1000000", true}),
                         [](const ::testing::TestParamInfo<GlcdCase>& info) {
                           return std::string("P") + info.param.device + "_" + info.param.oscillator +
                                  (info.param.busyTest ? "_busy" : "");
                         });

}  // namespace
