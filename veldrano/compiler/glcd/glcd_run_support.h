#pragma once
// The graphic LCD of the run tests (wired as glcd_test_support.h says) and
// what the display model shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "graphic_lcd.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler::testing {

// The bus and the control pins as outputs.
inline void GlcdPinsAsOutputs(ProjectModel& m) {
  for (std::size_t bit = 0; bit < 8; ++bit) m.PinDirection[3][bit] = 0;
  for (std::size_t bit = 0; bit < 6; ++bit) m.PinDirection[2][bit] = 0;
}

// A user font of two columns for the codes 32 to 34.
constexpr const char* kGlcdUserFont =
    "BigFont\r\n"
    "        dt 0x11,0x22    ;' '\r\n"
    "        dt 0x33,0x44    ;'!'\r\n"
    "        dt 0x55,0x66    ;'\"'\r\n";

// The display wired with its pins as outputs, the four built-in fonts on and
// the user font as bigfont.inc beside the project.
inline void WireGlcdWithFonts(ProjectModel& m) {
  WireGlcd(m);
  GlcdPinsAsOutputs(m);
  for (std::size_t font = 0; font < 4; ++font) m.GLcd.font[font] = true;
  std::ofstream(std::filesystem::path(m.ProjectPath).parent_path() / "bigfont.inc", std::ios::binary)
      << kGlcdUserFont;
}

using Pixels = std::vector<std::pair<int, int>>;

// The pixels set, column by column.
inline Pixels SetPixels(const qorsim::GraphicLcd& lcd) {
  Pixels p;
  for (int x = 0; x < qorsim::GraphicLcd::kColumns; ++x)
    for (int y = 0; y < qorsim::GraphicLcd::kRows; ++y)
      if (lcd.Pixel(x, y)) p.emplace_back(x, y);
  return p;
}

// The line from (0, 63) to (127, 0): one pixel per column, each within one
// pixel of the straight line.
inline void ExpectFallingDiagonal(const Pixels& line) {
  ASSERT_EQ(line.size(), 128u);
  for (int k = 0; k < 128; ++k) {
    const auto [x, y] = line[static_cast<std::size_t>(k)];
    EXPECT_EQ(x, k);
    EXPECT_LE(std::abs(y - (63.0 - 63.0 * x / 127.0)), 1.0) << x << "," << y;
  }
}

// Every pixel from (x0, y0) to (x1, y1), in the order of SetPixels.
inline Pixels PixelBlock(int x0, int x1, int y0, int y1) {
  Pixels p;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) p.emplace_back(x, y);
  return p;
}

// The glyph columns of `text` in built-in font `font`, each followed by a blank column.
inline std::vector<uint8_t> GlyphColumns(int font, const std::string& text) {
  std::vector<uint8_t> columns;
  for (unsigned char ch : text) {
    for (uint8_t b : BuiltInGlcdGlyph(font, ch)) columns.push_back(b);
    columns.push_back(0);
  }
  return columns;
}

// `count` bytes of display page `page` from `column` on.
inline std::vector<uint8_t> PageRow(const qorsim::GraphicLcd& lcd, int page, int column, std::size_t count) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(lcd.Byte(page, column + static_cast<int>(i)));
  return bytes;
}

}  // namespace veldrano::compiler::testing
