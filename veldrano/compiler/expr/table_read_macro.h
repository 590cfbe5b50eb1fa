#pragma once
// The program head's table reads: Get@Tab, which reads a byte of a table,
// and on an 18-series chip with USB Get@Db, which reads a byte of the
// descriptor tables. The macro library writes them and the cycle count
// counts a table read by their definitions.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The table reads of the compiled device with the locals they take, as the
// program head holds them.
std::vector<std::string> TableReadMacros(Compiler& c);

}  // namespace veldrano::compiler
