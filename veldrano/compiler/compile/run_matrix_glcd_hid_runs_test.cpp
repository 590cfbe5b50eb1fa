// The run matrix: the graphic LCD and the HID statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphic_lcd.h"
#include "usb_host.h"
#include "usb_module.h"
#include "veldrano/compiler/glcd/glcd_run_support.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"

namespace veldrano::compiler::testing::matrix {

// ---- The graphic LCD: two controllers, the bus on port D, D/I RC0, R/W
// RC1, E RC2, CS1 RC3, CS2 RC4, RST RC5; the smaller chips lack the pins.
// The display holds 0x5A at power-up; each program clears it first.

Variants Glcd(Lines program, std::function<void(Cell&, qorsim::GraphicLcd&)> check) {
  // The returned function keeps its own copies of program and check, since it is called after Glcd
  // has returned. A chip without the display gets one variant with no wiring and no run, just the
  // refusal number 19.
  return [=](const Chip& chip) {
    Lines cleared = {"GLCD CLS"};
    cleared.insert(cleared.end(), program.begin(), program.end());
    if (!Is(chip, {"16F877A", "18F452"})) return std::vector<Variant>{{"no_page", program, nullptr, nullptr, {}, 19}};
    return std::vector<Variant>{
        {"", cleared,
         [](ProjectModel& m) {
           WireGlcdWithFonts(m);
           // LOADBMP names the picture without a directory, so the file is put beside the project
           // file.
           WriteBmp24(std::filesystem::path(m.ProjectPath).parent_path() / "logo.bmp", 40, 20, FixtureColour);
         },
         [check](Cell& c) {
           qorsim::GraphicLcd lcd(qorsim::GlcdWiring::OnPort("RD", "RC0", "RC1", "RC2", "RC3", "RC4", "RC5"), 1.0);
           c.sim().Attach(lcd);
           // 0x5A sets four of the eight bits in a byte, so a byte the leading clear misses would
           // upset the pixel counts below.
           lcd.FillMemory(0x5A);
           if (!c.RunTo("done", 5000000)) return;
           check(c, lcd);
           // These three counters must stay at zero whatever the program draws, so they are
           // checked here once for each run.
           EXPECT_EQ(lcd.WritesIgnored(), 0);
           EXPECT_EQ(lcd.ShortStrobes(), 0);
           EXPECT_EQ(lcd.Unselected(), 0);
         }}};
  };
}

// The key is the keyword under test. The checks can compare whole-display totals because Glcd puts
// a clear before the program.
std::map<std::string, Variants> GlcdRuns() {
  std::map<std::string, Variants> runs;
  using Lcd = qorsim::GraphicLcd;
  runs["GLCD FILL"] = Glcd({">GLCD FILL .255"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(lcd.PixelsSet(), 128 * 64); });
  // The fill gives this second clear something to remove; the leading one has already emptied the
  // display.
  runs["GLCD CLS"] = Glcd({"GLCD FILL .255", ">GLCD CLS"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(lcd.PixelsSet(), 0); });
  runs["GLCD RESET"] = Glcd({"GLCD STARTLINE .5", "OFF GLCD", ">GLCD RESET"}, [](Cell&, Lcd& lcd) {
    for (int half : {0, 1}) {
      EXPECT_TRUE(lcd.DisplayOn(half));
      EXPECT_EQ(lcd.StartLine(half), 0);
    }
  });
  // Column 64 is the first of the second controller and row 63 the last of page 7, so a wrong chip
  // select or page shows up.
  runs["PSET"] = Glcd({">PSET .64, .63"}, [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), (Pixels{{64, 63}})); });
  runs["NPSET"] = Glcd({"PSET .64, .63", "PSET .3, .4", ">NPSET .64, .63"},
                       [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), (Pixels{{3, 4}})); });
  // A read moves the controller's address on: the second READ locates again.
  const Lines read = {"DIM v AS BYTE", "DIM u AS BYTE", "PSET .64, .63", ">GLCD LOCATE .7, .64", ">GLCD READ v",
                      ">GLCD LOCATE .7, .64", ">GLCD READ u"};
  // One program uses both keywords, so they share its variants. Row 63 is 7 * 8 + 7, which is bit
  // 7 of page 7, hence 0x80.
  runs["GLCD LOCATE"] = runs["GLCD READ"] = Glcd(read, [](Cell& c, Lcd&) {
    EXPECT_EQ(c.Var("v"), 0x80u);
    EXPECT_EQ(c.Var("u"), 0x80u);
  });
  runs["GLCD REVERSE"] = Glcd({"PSET .0, .0", ">GLCD REVERSE"}, [](Cell&, Lcd& lcd) {
    EXPECT_EQ(lcd.PixelsSet(), 128 * 64 - 1);
    // Bit 0 is the top row of a page: the pixel at (0, 0) makes the byte 0x01, and reversing gives
    // 0xFE.
    EXPECT_EQ(lcd.Byte(0, 0), 0xFE);
  });
  runs["GLCD STARTLINE"] = Glcd({">GLCD STARTLINE .5"}, [](Cell&, Lcd& lcd) {
    EXPECT_EQ(lcd.StartLine(0), 5);
    EXPECT_EQ(lcd.StartLine(1), 5);
  });
  runs["OFF GLCD"] = Glcd({">OFF GLCD"}, [](Cell&, Lcd& lcd) { EXPECT_FALSE(lcd.DisplayOn(0) || lcd.DisplayOn(1)); });
  runs["ON GLCD"] = Glcd({"OFF GLCD", ">ON GLCD"}, [](Cell&, Lcd& lcd) { EXPECT_TRUE(lcd.DisplayOn(0) && lcd.DisplayOn(1)); });
  runs["GLCD H_LINE"] = Glcd({">GLCD H_LINE .10, .20, .5"},
                             [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), PixelBlock(10, 20, 5, 5)); });
  // The column comes first and then the two rows, whereas H_LINE takes the two columns and then
  // the row.
  runs["GLCD V_LINE"] = Glcd({">GLCD V_LINE .30, .40, .50"},
                             [](Cell&, Lcd& lcd) { EXPECT_EQ(SetPixels(lcd), PixelBlock(30, 30, 40, 50)); });
  runs["GLCD RECTANGLE"] = Glcd({">GLCD RECTANGLE .60, .10, .100, .30"}, [](Cell&, Lcd& lcd) {
    // Columns 60 to 100 are 41 and rows 10 to 30 are 21, ends included. The four corners lie on
    // two sides each, so 82 + 42 - 4 = 120.
    EXPECT_EQ(lcd.PixelsSet(), 2 * 41 + 2 * 21 - 4);
    for (const auto& [x, y] : SetPixels(lcd)) EXPECT_TRUE(x == 60 || x == 100 || y == 10 || y == 30) << x << "," << y;
  });
  // One pixel per column within one pixel of the straight line.
  runs["GLCD LINE"] = Glcd({">GLCD LINE .0, .63, .127, .0"},
                           [](Cell&, Lcd& lcd) { ExpectFallingDiagonal(SetPixels(lcd)); });
  runs["GLCD CIRCLE"] = Glcd({">GLCD CIRCLE .64, .32, .20"}, [](Cell&, Lcd& lcd) {
    const Pixels circle = SetPixels(lcd);
    // The distance test below would pass on an empty set, so a minimum size is needed; the four
    // outermost points are then checked exactly.
    EXPECT_GT(circle.size(), 100u);
    for (const auto& [x, y] : circle) EXPECT_LE(std::abs(std::hypot(x - 64, y - 32) - 20), 1.0) << x << "," << y;
    for (const auto& [x, y] : Pixels{{84, 32}, {44, 32}, {64, 12}, {64, 52}}) EXPECT_TRUE(lcd.Pixel(x, y));
  });
  runs["GLCD PRINT"] = Glcd({"GLCD SETFONT .0", "GLCD LOCATE .0, .0", ">GLCD PRINT \"HI\""},
                            [](Cell&, Lcd& lcd) { EXPECT_EQ(PageRow(lcd, 0, 0, GlyphColumns(0, "HI").size()), GlyphColumns(0, "HI")); });
  // Code 65 is "A", so the expected columns come from that glyph in font 1.
  runs["GLCD SETFONT"] = runs["GLCD PRINTASC"] =
      Glcd({">GLCD SETFONT .1", "GLCD LOCATE .1, .0", ">GLCD PRINTASC .65"},
           [](Cell&, Lcd& lcd) { EXPECT_EQ(PageRow(lcd, 1, 0, GlyphColumns(1, "A").size()), GlyphColumns(1, "A")); });
  // A loaded font draws from its own table.
  runs["GLCD LOADFONT"] = Glcd({">GLCD LOADFONT \"bigfont.inc\" BigFont 2 5", "GLCD SETFONT .5", "GLCD LOCATE .4, .0",
                                "GLCD PRINTASC .33"},
                               [](Cell&, Lcd& lcd) { EXPECT_EQ(PageRow(lcd, 4, 0, 2), (std::vector<uint8_t>{0x33, 0x44})); });
  // The 40 x 20 picture at page 1, column 10, pixel for pixel.
  runs["GLCD LOADBMP"] = Glcd({"GLCD LOCATE .1, .10", ">GLCD LOADBMP \"logo.bmp\" 20 40"}, [](Cell&, Lcd& lcd) {
    int count = 0;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 24; ++y) {
        // The 20 rows end inside the third page, so the loop covers 24 and expects the last four
        // blank. Testing y first keeps FixtureColour within the picture; white counts as unset.
        const bool set = y < 20 && FixtureColour(x, y) != 0xFFFFFF;
        EXPECT_EQ(lcd.Pixel(10 + x, 8 + y), set) << x << "," << y;
        count += set ? 1 : 0;
      }
    // Equal totals mean that nothing was drawn outside the block just compared.
    EXPECT_EQ(lcd.PixelsSet(), count);
  });
  return runs;
}


// ---- HID: the USB chip at full speed with the USB interrupt, against the
// scripted host: after reset, address 5 and configuration 1, a report the
// host sends comes back from the program on endpoint 1. The other chips
// have no USB module.

Variants Hid() {
  // The program echoes one report and ends: it spins at top until the receive result is nonzero,
  // so it cannot reach its end before the host has sent something.
  const Lines program = {"DIM r(15) AS BYTE", ">HID INIT", "top:", "IF HID_Receive_R = .0 THEN GOTO top",
                         ">HID RECEIVE r()", ">HID SEND r()"};
  return [program](const Chip& chip) {
    if (!Is(chip, {"18F4550"})) return std::vector<Variant>{{"no_module", program, nullptr, nullptr, {}, 19}};
    return std::vector<Variant>{
        {"full_speed", program,
         [](ProjectModel& m) {
           // The reset comes first so that it cannot undo the settings made after it.
           ResetUsbSettings(m);
           m.UsbSettings.Enabled = true;
           m.UsbSettings.Speed = true;
           m.UsbSettings.Interrupt = true;
           m.OscillatorHz = "48000000";
         },
         [](Cell& c) {
           qorsim::UsbModule usb;
           c.sim().Attach(usb);
           qorsim::UsbHost host(c.sim(), usb);
           ASSERT_TRUE(host.BusReset().ok()) << host.LogText();
           // USB wants the address set before the configuration. The run after each request gives
           // the program time to act on it before the next transfer.
           for (const qorsim::UsbSetup& setup : {qorsim::UsbSetup::SetAddress(5), qorsim::UsbSetup::SetConfiguration(1)}) {
             const qorsim::UsbHost::Result r = host.ControlWrite(setup);
             ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
             host.Run(20000);
           }
           std::vector<uint8_t> report(16);
           // The bytes run from 0x20 to 0x2F, all different, so a shifted, swapped or shortened
           // echo fails the comparison.
           for (std::size_t k = 0; k < report.size(); ++k) report[k] = static_cast<uint8_t>(0x20 + k);
           // The report must go out before the run to done, because the program waits for it.
           qorsim::UsbHost::Result r = host.Out(1, report);
           ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
           if (!c.RunTo("done", 400000)) return;
           // By now HID SEND has been executed, so the host can collect the echo.
           r = host.In(1);
           ASSERT_TRUE(r.ok()) << r.error << "\n" << host.LogText();
           EXPECT_EQ(r.data, report);
         }}};
  };
}

}  // namespace veldrano::compiler::testing::matrix
