#pragma once
// Tests hand emitters operands as text: read here as the operand reader
// reads a move's operand.
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/core/token_literals.h"

namespace veldrano::compiler {

inline OperandValue SpelledOperand(Compiler& c, const std::string& text) {
  return ReadMoveOperand(c, ReadLiteral(text));
}

}  // namespace veldrano::compiler
