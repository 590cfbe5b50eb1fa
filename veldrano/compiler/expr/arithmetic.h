#pragma once
// Arithmetic and bitwise assignments x = a op b, read from LineTokens.
namespace veldrano::compiler {

struct Compiler;

// Compiles x = a op b by its operator (token 3); an unknown operator writes
// and reports nothing.
void EmitArithmetic(Compiler& c);

}  // namespace veldrano::compiler
