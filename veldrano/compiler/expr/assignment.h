#pragma once
// The assignment statement: target = source [operator operand | byte index].
#include <string>

namespace veldrano::compiler {

struct Compiler;

// Compiles the statement in LineTokens 0 to 4: a bit target is set, cleared or
// copied; a statement with an operator goes to EmitArithmetic; every other one
// is a typed move. Undefined operands and bad operators are reported.
void CompileAssignment(Compiler& c);

// True when the assignment to `name` is a bit's: it reads its source alone.
bool IsBitAssignmentTarget(Compiler& c, const std::string& name);

}  // namespace veldrano::compiler
