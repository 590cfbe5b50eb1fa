#include "veldrano/compiler/glcd_fonts/font_registry.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/compiler/statements/project_include.h"

namespace veldrano::compiler {
namespace {

// A number within lo..hi; else the statement fails.
int WholeNumber(int64_t value, int lo, int hi) {
  if (value < lo || value > hi) throw StatementFailure("value out of range: " + std::to_string(value));
  return static_cast<int>(value);
}

}  // namespace

// The built-in fonts whose used flag is -1, in font order, one after another.
void WriteGlcdSystemFonts(Compiler& c, IncludeText& out) {
  for (int font = 0; font < kBuiltInGlcdFonts; ++font) {
    if (!c.model.GLcd.font[static_cast<std::size_t>(font)]) continue;
    for (std::string& line : GlcdFontTableLines(font)) out.Line(std::move(line));
  }
}

void WriteGlcdFontTables(Compiler& c) {
  if (c.model.ProjectPath.empty()) return;
  IncludeText out;
  WriteGlcdSystemFonts(c, out);
  AppendToInclude(c, out);
}

void EmitGlcdLoadFont(Compiler& c, const std::string& path, const std::string& label, int64_t width, int64_t number) {
  const auto n = static_cast<std::size_t>(WholeNumber(number, kBuiltInGlcdFonts, kGlcdFonts - 1));
  const auto columns = static_cast<uint8_t>(WholeNumber(width, 0, 255));
  FontIncludeFileTable& fonts = c.model.FontIncludeFiles;
  fonts.IncludeFile[n] = path;
  fonts.Name[n].clear();
  for (char ch : label)
    if (ch != '"') fonts.Name[n].push_back(ch);
  fonts.Width[n] = columns;
  fonts.Loaded[n] = true;
  c.model.GLcd.font[n] = true;
}

}  // namespace veldrano::compiler
