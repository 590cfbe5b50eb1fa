// GLCD PRINT and PRINTASC compiled from BASIC with the built-in fonts and a
// loaded one, assembled with Build all's options and run on the simulator
// against the display model: data bus on port D, D/I RC0, R/W RC1, E RC2,
// CS1 RC3, CS2 RC4, RST RC5.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "basic_program.h"
#include "graphic_lcd.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/glcd/glcd_run_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

using veldrano::compiler::testing::GlyphColumns;
using veldrano::compiler::testing::PageRow;

void WireGlcd(veldrano::ProjectModel& m) {
  veldrano::compiler::testing::WireGlcdWithFonts(m);
  m.OscillatorHz = "20000000";
}

class GlcdTextRun : public ::testing::TestWithParam<const char*> {};

// Font 0 draws "HELLO" glyph by glyph at line 0; font 1 draws code 65 as its
// five columns and a blank one; a code beyond font 2's table, or below any
// table, draws the font's first character (the display held 0x5A before);
// PRINT writes a word high byte first and a constant as one column; a
// loaded font draws from its own table; a string across the right half's
// edge goes on in the right half.
TEST_P(GlcdTextRun, PrintAndPrintAscDrawTheFontTables) {
  const Lines source = {"DIM v AS BYTE",
                        "DIM wv AS WORD",
                        "wv = 0x1234",
                        "v = .200",
                        "GLCD LOADFONT \"bigfont.inc\" BigFont 2 5",
                        "GLCD SETFONT .0",
                        "GLCD LOCATE .0, .0",
                        "GLCD PRINT \"HELLO\"",
                        "hello:",
                        "GLCD SETFONT .1",
                        "GLCD LOCATE .1, .0",
                        "GLCD PRINTASC .65",
                        "GLCD SETFONT .2",
                        "GLCD LOCATE .2, .0",
                        "GLCD PRINTASC v & .10",
                        "GLCD LOCATE .3, .0",
                        "GLCD PRINT wv & .7",
                        "GLCD SETFONT .5",
                        "GLCD LOCATE .4, .0",
                        "GLCD PRINTASC .33",
                        "GLCD SETFONT .3",
                        "GLCD LOCATE .5, .60",
                        "GLCD PRINT \"0\"",
                        "done:",
                        "GOTO done"};
  const std::string device = GetParam();
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("glcd_text_run") / device;
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram p;
  try {
    p = qorsim::BuildBasicProgram(source, device, folder, WireGlcd);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(p.diagnostics, (Lines{"Total errors = 0", "Total messages = 0"}));
  qorsim::GraphicLcd lcd(qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"), 5.0);
  p.sim->Attach(lcd);
  lcd.FillMemory(0x5A);

  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_hello", 20000000), qorsim::StopReason::kReached);
  EXPECT_EQ(PageRow(lcd, 0, 0, 41), [] {
    Bytes b = GlyphColumns(0, "HELLO");
    b.push_back(0x5A);
    return b;
  }());
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
  EXPECT_EQ(PageRow(lcd, 1, 0, 7), (Bytes{0x7e, 0x11, 0x11, 0x11, 0x7e, 0x00, 0x5A}));
  EXPECT_EQ(PageRow(lcd, 2, 0, 9), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x5A}));
  EXPECT_EQ(PageRow(lcd, 3, 0, 4), (Bytes{0x12, 0x34, 0x07, 0x5A}));
  EXPECT_EQ(PageRow(lcd, 4, 0, 4), (Bytes{0x33, 0x44, 0x00, 0x5A}));
  // Font 3's rows of the digit 0 stand as columns, across the halves' edge.
  EXPECT_EQ(PageRow(lcd, 5, 60, 13), GlyphColumns(3, "0"));
  EXPECT_EQ(lcd.WritesIgnored(), 0);
  EXPECT_EQ(lcd.Unselected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, GlcdTextRun, ::testing::Values("18F452", "16F877A"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
