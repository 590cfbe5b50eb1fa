#pragma once
// The test of one condition (left operand, operator, right operand) for IF,
// LOOP and CASE. The caller appends its false line, one instruction, right
// after the call: the test lets it run only when the condition is false.
// Operands are bits, bytes, words, longs and literals; all comparisons are
// unsigned. Operators: "=", "<>", "><", "#", ">", "<", ">=", "=>", "<=", "=<".
#include <string>

namespace veldrano::compiler {

struct Compiler;

// For "<", "<=" and "=<" the two operands are exchanged in the caller's
// variables. Either a whole template is appended, or nothing is and a
// diagnostic is posted (" Condition for "IF" non valid ", or " Constant not
// valid" for a literal too wide for the other side).
void EmitCompare(Compiler& c, std::string& left, std::string& right, std::string& op);

}  // namespace veldrano::compiler
