#pragma once
// The graphic-LCD font registry as a build uses it: the built-in font tables
// of the project include file and the user fonts named by LOADFONT.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;
class IncludeText;

// GLCD LOADFONT path, label, width, n: font n (4 to 10) takes the file, the
// label without its double quotes and the width, and is marked loaded and
// in use. No code; the compile includes the file before its end.
void EmitGlcdLoadFont(Compiler& c, const std::string& path, const std::string& label, int64_t width, int64_t number);

// The built-in fonts in use as rows of the include file, and appended to it.
void WriteGlcdSystemFonts(Compiler& c, IncludeText& out);
void WriteGlcdFontTables(Compiler& c);

}  // namespace veldrano::compiler
