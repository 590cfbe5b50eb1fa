#pragma once
// Words of the assembler language that a declared name must not take: a
// variable's name becomes a symbol of the generated program.
#include <string_view>

namespace veldrano::compiler {

// True when the name, compared without regard to case, is an instruction or
// pseudo-instruction of any core, a directive, an operator or a predefined
// operand word of the assembler.
bool IsAssemblerWord(std::string_view name);

}  // namespace veldrano::compiler
