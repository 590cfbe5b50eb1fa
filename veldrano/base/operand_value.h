#pragma once
// One operand of a statement as the operand reader read it: its token, for
// a literal its value and form, and for the operands of a compare or a move
// its kind and width, decided once by the statement's check. Generators test
// these, never the spelling.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/token_literal.h"

namespace veldrano {

// What a value place holds. Plain decimal digits are a name there.
enum class ValueKind {
  Variable,  // a register or variable, `bytes` wide (also a name not declared: a byte)
  Constant,  // a dot, hexadecimal, binary or character constant
  Bit,       // a bit, a pin or a BIT variable
};

struct OperandValue {
  int token = 0;                   // its index in LineTokens
  std::string name;                // the token as written (a variable, bit, pin, label, word)
  std::optional<int64_t> number;   // a number literal's value (any form)
  LiteralForm form = LiteralForm::None;
  std::string text;                // a text's characters
  bool accepted = true;            // false when the reader refused it
  ValueKind kind = ValueKind::Variable;
  int bytes = 1;                   // a Variable's bytes: 1, 2 or 3 (a LONG)

  bool IsNumber() const { return number.has_value(); }
  bool IsText() const { return form == LiteralForm::Text; }
  bool IsConstant() const { return kind == ValueKind::Constant; }
  bool IsBit() const { return kind == ValueKind::Bit; }
};

}  // namespace veldrano
