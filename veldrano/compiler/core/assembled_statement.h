#pragma once
// A line of the generated program as the assembler reads it. Its first word
// is the opcode when it is an instruction or pseudo-instruction of the core,
// a directive, or a macro defined above the line (or one of the compiler's,
// whose names hold '@'); any other first word is a label, wherever it
// stands, a colon after it or not. The written program's reader, the program
// items and the post-passes all read labels by this one rule.
#include <functional>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {

// Whether an upper-case word is one of the assembler's directives.
bool IsAssemblerDirective(std::string_view upper);

// `isMacro` answers for an upper-case name; none knows no macro.
using MacroNameTest = std::function<bool(const std::string& upper)>;

// Whether an upper-case word is read as an opcode, not as a label.
bool IsOpcodeWord(CoreWidth core, const std::string& upper, const MacroNameTest& isMacro);

AsmStatement AssembledStatement(std::string_view line, CoreWidth core, const MacroNameTest& isMacro = {});

}  // namespace veldrano::compiler
