#pragma once
// Whole-variable increment, decrement and clear of bytes, words and longs,
// carry and borrow written inline, low byte first.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// operand := operand + 1. An element with a variable index steps the indirect
// register to its further bytes; each further byte takes one label number.
void EmitInc(Compiler& c, const std::string& operand);
// operand := operand - 1.
void EmitDec(Compiler& c, const std::string& operand);
// operand := 0.
void EmitClear(Compiler& c, const std::string& operand);

}  // namespace veldrano::compiler
