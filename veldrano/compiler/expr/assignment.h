#pragma once
// The assignment statement: target = source [operator operand | byte index].
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// Where the parts of target = a [k] [op b [k]] stand among the statement's
// tokens. A byte index k after an operand of an operation names that byte of
// it; in a plain move (x = a k) the index stands where the operator would.
struct AssignmentLayout {
  int aByte = -1;  // token of the first operand's byte index, -1 for none
  int op = 3;      // token of the operator or of a move's byte index
  int b = 4;       // token of the second operand
  int bByte = -1;  // token of the second operand's byte index, -1 for none
  int rest = 5;    // the first token past what is computed
};
AssignmentLayout ReadAssignmentLayout(const std::vector<std::string>& tokens);

// "0", "1" or "2": one byte of a variable.
bool IsByteIndex(std::string_view token);

// Compiles the assignment its check read (Compiler::checked): a bit target is
// set, cleared or copied; a statement with an operator goes to EmitArithmetic;
// every other one is a typed move. The check has refused what none takes.
void CompileAssignment(Compiler& c);

// True when the assignment to `name` is a bit's: it reads its source alone.
bool IsBitAssignmentTarget(Compiler& c, const std::string& name);

}  // namespace veldrano::compiler
