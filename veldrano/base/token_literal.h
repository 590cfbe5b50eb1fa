#pragma once
// The one reader of a literal: a token's form and value. The tokenizer reads
// each token of a line through it once; every other place that asks what a
// literal is (the look-up of an element, the array passes) asks it too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrano {

enum class LiteralForm {
  None,       // a name, an operator, an empty token: no literal
  Decimal,    // 5
  Dot,        // .5
  Hex,        // 0x5
  Binary,     // b'101'
  Character,  // 'A', 'AB', ' '
  Text,       // "text"
  Malformed,  // shaped like a literal but not well formed: ".", "0x", ".5x", "b'12'"
};

// One token's literal. Numbers past 32 bits are held at 2^32, so that they
// stay out of every range.
struct TokenLiteral {
  std::string token;                 // the text it was read from
  LiteralForm form = LiteralForm::None;
  int64_t value = 0;                 // numbers and character constants
  std::string text;                  // Text: the characters between the quotes
  bool closed = true;                // Text: the closing quote is there

  // Decimal digits, a dot, hexadecimal, binary or character constant.
  bool IsNumber() const;
  std::optional<int64_t> Number() const;
  bool IsText() const { return form == LiteralForm::Text; }
  // A constant as a value place takes one: a dot, hexadecimal, binary or
  // character constant, well formed or not. Plain digits are a name there.
  bool IsConstant() const;
  // A constant that is well formed: IsConstant and not Malformed.
  bool IsWellFormedConstant() const { return IsConstant() && form != LiteralForm::Malformed; }
  // An element's index is a constant in any form: plain digits are a number
  // there too.
  bool IsIndex() const { return IsConstant() || form == LiteralForm::Decimal; }
  // An index that is a number with its value: not Malformed.
  bool IsIndexNumber() const { return IsIndex() && form != LiteralForm::Malformed; }
};

constexpr int64_t kLiteralPastEveryRange = int64_t{1} << 32;

TokenLiteral ReadLiteral(std::string_view token);

// The largest value that `bytes` bytes hold, for 1 to 3 bytes (a LONG has 3).
constexpr int64_t LargestInBytes(int bytes) { return (int64_t{1} << (8 * (bytes < 1 ? 1 : bytes > 3 ? 3 : bytes))) - 1; }

}  // namespace veldrano
