#pragma once
// Arithmetic and bitwise assignments x = a op b, read from LineTokens:
// token 0 x, token 2 a, token 3 the operator, token 4 b.
namespace veldrano::compiler {

struct Compiler;

// Compiles x = a op b by its operator (token 3); an unknown operator writes
// and reports nothing.
void EmitArithmetic(Compiler& c);

// x = a + b and x = a - b, staged through WREG3 (and WREG4 for a literal b)
// unless all three are bytes. NEXT calls EmitAdd with token 3 unset.
void EmitAdd(Compiler& c);
void EmitSubtract(Compiler& c);
// x = a AND|XOR|IOR b, byte by byte from the top (also declared with the
// dispatcher's emitters, which compile NOT x through it).
void EmitBitwiseLogic(Compiler& c);
// x = a / b and x = a * b (or a ** b: the high byte of a byte product)
// through a routine written once per build in the work registers' width.
void EmitDivide(Compiler& c);
void EmitMultiply(Compiler& c);

}  // namespace veldrano::compiler
