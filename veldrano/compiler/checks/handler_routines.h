#pragma once
// Which side runs each line outside the handlers: the main program, and the
// handlers whose CALLs (or GOTOs) reach it, through the routines they call
// and the routines those call.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

struct LineSides {
  bool main = false;                  // the main program reaches it
  std::vector<std::string> handlers;  // "SUB T0IF", "ON TIMER": the handlers that reach it
};

// The sides of each source line, by line. A line inside a SUB or a FUNCTION
// is left empty: its SUB is its side. A line no side reaches is the main
// program's, as before.
std::vector<LineSides> SidesOfLines(Compiler& c);

}  // namespace veldrano::compiler
