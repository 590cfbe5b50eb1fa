#pragma once
// The test of one condition (left operand, operator, right operand) for IF,
// LOOP and CASE. The caller appends its false line, one instruction, right
// after the call: the test lets it run only when the condition is false.
// Operands are bits, bytes, words, longs and literals; all comparisons are
// unsigned. Operators: "=", "<>", "><", "#", ">", "<", ">=", "=>", "<=", "=<".
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// The operands as their check typed them; "<", "<=" and "=<" are written as
// the mirrored operator with the operands turned round. Either a whole template is appended, or nothing is and a
// diagnostic is posted (" Condition for "IF" non valid ", or " Constant not
// valid" for a literal too wide for the other side).
void EmitCompare(Compiler& c, OperandValue left, OperandValue right, const std::string& op);
// The comparison the operator names, when it names one: whether it tests equality.
std::optional<bool> ComparisonIsEquality(const std::string& op);

}  // namespace veldrano::compiler
