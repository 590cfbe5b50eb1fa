#pragma once
// The assignment statement: target = source [operator operand | byte index].
namespace veldrano::compiler {

struct Compiler;

// Compiles the statement in LineTokens 0 to 4: a bit target is set, cleared or
// copied; a statement with an operator goes to EmitArithmetic; every other one
// is a typed move. Undefined operands and bad operators are reported.
void CompileAssignment(Compiler& c);

}  // namespace veldrano::compiler
