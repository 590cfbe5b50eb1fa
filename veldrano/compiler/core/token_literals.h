#pragma once
// The literals of a statement line, read once by the tokenizer: each token's
// form and value, kept beside LineTokens.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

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
};

constexpr int64_t kLiteralPastEveryRange = int64_t{1} << 32;

// The tokenizer's one reader of a literal.
TokenLiteral ReadLiteral(std::string_view token);

// The largest value that `bytes` bytes hold, for 1 to 3 bytes (a LONG has 3).
constexpr int64_t LargestInBytes(int bytes) { return (int64_t{1} << (8 * (bytes < 1 ? 1 : bytes > 3 ? 3 : bytes))) - 1; }

// A literal written for the assembler by its value: ".N".
std::string AsmDecimal(int64_t value);

// One entry per token of LineTokens.
using LineLiteralList = std::vector<TokenLiteral>;
void ReadLineLiterals(const std::vector<std::string>& tokens, LineLiteralList& literals);

}  // namespace veldrano::compiler
