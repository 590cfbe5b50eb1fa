#pragma once
// The built-in graphic-LCD fonts 0 to 3: their table texts for the project
// include file, their glyphs and the program memory they take.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

inline constexpr int kBuiltInGlcdFonts = 4;

// How a row's comment names its character c.
enum class GlcdRowCommentForm {
  Spaced,    // "; 'c'"
  Tight,     // ";'c'"
  WithCode,  // ";'c'" then four blanks and the decimal code
};

struct BuiltInGlcdFont {
  const char* labelLine;  // the table's label as written, with or without a colon
  uint8_t width;          // bytes a character
  int firstCode;
  int lastCode;
  bool upperCaseHex;
  GlcdRowCommentForm comment;
  int16_t programWordFactor;  // the sheet's characters for the memory figure
};

// Font 0 to 3; nullptr for any other number.
const BuiltInGlcdFont* FindBuiltInGlcdFont(int font);

// The label line and one "dt" row per character of built-in font `font`.
std::vector<std::string> GlcdFontTableLines(int font);

// The glyph bytes of `code` in built-in font `font`: the font's first
// character for a code outside its table.
std::span<const uint8_t> BuiltInGlcdGlyph(int font, int code);

// Program words of the built-in fonts in use: width times the font's factor,
// summed over the fonts in use.
double GlcdFontProgramWords(const ProjectModel& model);

}  // namespace veldrano::compiler
