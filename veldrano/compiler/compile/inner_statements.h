#pragma once
// The statements whose code holds other lines, which the dispatcher compiles
// between the parts their generators write: a one-line IF's statement after
// THEN, the statement ON TIMER runs, and the BASIC lines of the routines of
// the graphic LCD's LINE and CIRCLE.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// IF: its conditions, and for a one-line IF the statement after THEN, then
// the label past it.
void CompileIf(Compiler& c);

// ON TIMER ms statement: the handler's head, the statement, the handler's tail.
void CompileOnTimer(Compiler& c, std::optional<int64_t> milliseconds, std::vector<std::string> statement);

// GLCD, PSET and NPSET: a LINE or CIRCLE writes its routine at its first use
// in a build, then the statement's code follows.
void CompileGlcdStatement(Compiler& c);

}  // namespace veldrano::compiler
