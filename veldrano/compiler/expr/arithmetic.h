#pragma once
// Arithmetic and bitwise assignments x = a op b: the target x, the operands a
// and b as the operand reader typed them, the operator as written.
#include <string>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// Compiles x = a op b by its operator; an unknown operator writes and reports nothing.
void EmitArithmetic(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string& op,
                    const OperandValue& b);

// x = a + b and x = a - b, staged through WREG3 (and WREG4 for a literal b)
// unless all three are bytes.
void EmitAdd(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b);
void EmitSubtract(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b);
// Whether op (in any case) is AND, XOR or IOR.
bool IsBitwiseLogic(const std::string& op);
// x = a AND|XOR|IOR b (op in any case), byte by byte from the top; a and b
// are not both constants.
void EmitBitwiseLogic(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string& op,
                      const OperandValue& b);
// x = a / b and x = a * b (or a ** b: the high byte of a byte product)
// through a routine written once per build in the work registers' width.
void EmitDivide(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b);
void EmitMultiply(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string& op,
                  const OperandValue& b);

}  // namespace veldrano::compiler
