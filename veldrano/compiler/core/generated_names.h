#pragma once
// Names the generated program makes for itself, which a program's own
// declarations must keep clear of.
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

// True for a name of a family the compiler draws new names from: its labels
// (LABEL...), the macro library's labels (Label<n>, Label_...) and the work
// registers (WREG<n>..., WREG_...). Compared as the assembler compares,
// case-sensitively, so labels or Wreg_x are free.
bool InGeneratedNameFamily(std::string_view name);

// The names one line of the generated program defines in column 1 (a label,
// an EQU, a macro or a CBLOCK entry): the text up to a blank, tab or colon.
std::string DefinedName(const std::string& line);

}  // namespace veldrano::compiler
