#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"

#include <array>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/glcd_fonts/builtin_font_glyphs.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {
namespace {

constexpr std::array<BuiltInGlcdFont, kBuiltInGlcdFonts> kFonts{{
    {"System_CHAR_7_8", 7, 32, 128, true, GlcdRowCommentForm::Spaced, 96},
    {"System_CHAR_5_8:", 5, 32, 128, false, GlcdRowCommentForm::Tight, 96},
    {"System_CHAR_3_6:", 3, 32, 96, false, GlcdRowCommentForm::Tight, 66},
    {"System_CHAR_12_8", 12, 32, 255, true, GlcdRowCommentForm::WithCode, 223},
}};

std::string HexByte(uint8_t value, bool upper) {
  return AsmNumber(value, upper ? AsmForm::FontByte : AsmForm::FontByteLower);
}

// The comment names the character by the byte of its code.
std::string RowComment(const BuiltInGlcdFont& f, const BuiltInGlyphs& glyphs, int code) {
  for (const GlcdRowComment& odd : glyphs.comments)
    if (odd.code == code) return odd.text;
  const std::string character(1, static_cast<char>(code));
  switch (f.comment) {
    case GlcdRowCommentForm::Spaced: return "; '" + character + "'";
    case GlcdRowCommentForm::Tight: return ";'" + character + "'";
    case GlcdRowCommentForm::WithCode: return ";'" + character + "'    " + std::to_string(code);
  }
  return {};
}

}  // namespace

const BuiltInGlcdFont* FindBuiltInGlcdFont(int font) {
  if (font < 0 || font >= kBuiltInGlcdFonts) return nullptr;
  return &kFonts[static_cast<std::size_t>(font)];
}

std::span<const uint8_t> BuiltInGlcdGlyph(int font, int code) {
  const BuiltInGlcdFont* f = FindBuiltInGlcdFont(font);
  if (f == nullptr) return {};
  if (code < f->firstCode || code > f->lastCode) code = f->firstCode;
  return kBuiltInGlcdGlyphs[static_cast<std::size_t>(font)].bytes.subspan(
      static_cast<std::size_t>(code - f->firstCode) * f->width, f->width);
}

std::vector<std::string> GlcdFontTableLines(int font) {
  const BuiltInGlcdFont* f = FindBuiltInGlcdFont(font);
  if (f == nullptr) return {};
  const BuiltInGlyphs& glyphs = kBuiltInGlcdGlyphs[static_cast<std::size_t>(font)];
  std::vector<std::string> lines{f->labelLine};
  for (int code = f->firstCode; code <= f->lastCode; ++code) {
    std::string row = "        dt ";
    const std::span<const uint8_t> bytes = BuiltInGlcdGlyph(font, code);
    for (std::size_t i = 0; i < bytes.size(); ++i) row += (i == 0 ? "" : ",") + HexByte(bytes[i], f->upperCaseHex);
    lines.push_back(row + "    " + RowComment(*f, glyphs, code));
  }
  return lines;
}

double GlcdFontProgramWords(const ProjectModel& model) {
  int words = 0;
  for (std::size_t n = 0; n < kFonts.size(); ++n)
    if (model.GLcd.font[n]) words += model.FontIncludeFiles.Width[n] * kFonts[n].programWordFactor;
  return words;
}

}  // namespace veldrano::compiler
