#pragma once
// The glyph bytes of the four built-in graphic-LCD fonts, generated from the
// drawings in scripts/glcd_fonts/ (builtin_font_glyphs.cpp).
#include <array>
#include <cstdint>
#include <span>

namespace veldrano::compiler {

// A row whose comment is not the font's usual one; the text is 8-bit.
struct GlcdRowComment {
  int code;
  const char* text;
};

// Width bytes per character from code 32 on, and the odd comments.
struct BuiltInGlyphs {
  std::span<const uint8_t> bytes;
  std::span<const GlcdRowComment> comments;
};

extern const std::array<BuiltInGlyphs, 4> kBuiltInGlcdGlyphs;

}  // namespace veldrano::compiler
