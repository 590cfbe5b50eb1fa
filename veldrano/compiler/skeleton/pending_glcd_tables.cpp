// Stand-ins of the graphic-LCD table writers: they add no rows yet.
#include "veldrano/compiler/skeleton/project_include.h"

namespace veldrano::compiler {

void WriteGlcdSystemFonts(Compiler&, IncludeText&) {}
void CaricaBMP(Compiler&, IncludeText&, std::string&, std::string&, int16_t&, int16_t&) {}

}  // namespace veldrano::compiler
