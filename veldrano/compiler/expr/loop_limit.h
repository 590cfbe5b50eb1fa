#pragma once
// The end test of a FOR loop at its NEXT: an equality test of two operands
// after which the caller's next line (one instruction) runs only when they
// are equal. Operands are bits, bytes, words, longs and literals, as their
// check typed them.
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// Only the operator "=" has a test. When no test fits (two literals, another
// operator, a bit against a variable, a bit against a literal other than 0
// or 1) nothing is appended and " Condition for "FOR" non valid " is posted.
// The caller's texts are not changed.
void EmitCompareForNext(Compiler& c, const OperandValue& left, const OperandValue& right, const std::string& op);

// The same test in one length on every path, for a loop whose passes are
// timed: the bytes' differences are gathered in `scratch` (a byte register)
// and the caller's next line runs only when all are 0. Bits take the test
// above.
void EmitEvenCompareForNext(Compiler& c, const OperandValue& left, const OperandValue& right,
                            const std::string& scratch);

}  // namespace veldrano::compiler
