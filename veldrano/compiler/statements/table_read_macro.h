#pragma once
// Get@Tab, the macro that reads a byte of a table: the macro library of the
// program head writes it, and timed code counts a table read by it.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The macro on the compiled device, from its MACRO line to its ENDM.
std::vector<std::string> TableReadMacro(Compiler& c);
// Its instructions, between the MACRO and ENDM lines.
std::vector<std::string> TableReadBody(Compiler& c);

}  // namespace veldrano::compiler
