/*
 * Turns a token into a literal's form with its value or text. ReadLiteral handles a token that
 * begins with a double quote itself and hands the other non-empty ones to ReadNumber, which picks
 * a form by shape and has the value worked out, by Digits for all but character constants. A shape
 * that yields no value ends as Malformed, while a token of no known shape keeps the form None.
 */
#include "veldrano/base/token_literal.h"

#include <algorithm>

namespace veldrano {
namespace {

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// Digits in base `base` to a value, held at kLiteralPastEveryRange once past it.
std::optional<int64_t> Digits(std::string_view digits, int base) {
  // No digits means no value, which is what makes "." and "0x" malformed.
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char ch : digits) {
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    if (d < 0 || d >= base) return std::nullopt;
    // Capping at each step keeps the product far from int64_t's limit however many digits follow:
    // 4294967297 is held at 4294967296.
    value = std::min(value * base + d, kLiteralPastEveryRange);
  }
  return value;
}

bool HeadIs(std::string_view token, char first, char second) {
  return token.size() >= 2 && token[0] == first && (token[1] == second || token[1] == second - 'a' + 'A');
}

// The form and value of a token shaped like a number literal; Malformed when
// the shape holds anything but its form.
void ReadNumber(std::string_view t, TokenLiteral& literal) {
  std::optional<int64_t> value;
  if (AllOf(t, "0123456789")) {
    literal.form = LiteralForm::Decimal;
    value = Digits(t, 10);
  } else if (t[0] == '.') {
    literal.form = LiteralForm::Dot;
    value = Digits(t.substr(1), 10);
  } else if (HeadIs(t, '0', 'x')) {
    literal.form = LiteralForm::Hex;
    value = Digits(t.substr(2), 16);
  } else if (HeadIs(t, 'b', '\'') || HeadIs(t, 'B', '\'')) {
    literal.form = LiteralForm::Binary;
    // b'101' has 6 characters, so the 3 after the opening quote are read and give 5; b'' is too
    // short and stays without a value.
    if (t.size() >= 4 && t.back() == '\'') value = Digits(t.substr(2, t.size() - 3), 2);
  } else if (t[0] == '\'') {
    literal.form = LiteralForm::Character;
    // One to three characters; more are no constant.
    if (t.size() >= 3 && t.size() <= 5 && t.back() == '\'') {
      // The characters are base-256 digits, the first one highest: 'AB' is 65 * 256 + 66 = 16706.
      int64_t chars = 0;
      for (char ch : t.substr(1, t.size() - 2))
        chars = std::min(chars * 256 + static_cast<unsigned char>(ch), kLiteralPastEveryRange);
      value = chars;
    }
  } else {
    return;
  }
  if (!value) {
    literal.form = LiteralForm::Malformed;
    return;
  }
  literal.value = *value;
}

}  // namespace

bool TokenLiteral::IsNumber() const {
  return form == LiteralForm::Decimal || form == LiteralForm::Dot || form == LiteralForm::Hex ||
         form == LiteralForm::Binary || form == LiteralForm::Character;
}

bool TokenLiteral::IsConstant() const {
  return form == LiteralForm::Dot || form == LiteralForm::Hex || form == LiteralForm::Binary ||
         form == LiteralForm::Character || form == LiteralForm::Malformed;
}

std::optional<int64_t> TokenLiteral::Number() const {
  if (!IsNumber()) return std::nullopt;
  return value;
}

TokenLiteral ReadLiteral(std::string_view token) {
  TokenLiteral literal;
  literal.token = std::string(token);
  if (token.empty()) return literal;
  if (token[0] == '"') {
    literal.form = LiteralForm::Text;
    literal.closed = token.size() >= 2 && token.back() == '"';
    // An unclosed text loses just its opening quote; a lone quote counts as unclosed and gives an
    // empty text.
    literal.text = std::string(token.substr(1, token.size() - (literal.closed ? 2 : 1)));
    return literal;
  }
  ReadNumber(token, literal);
  return literal;
}

}  // namespace veldrano
