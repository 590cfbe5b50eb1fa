/*
 * Pins down what ReadLiteral makes of a single token. A table checks the form and the number of
 * numeric, character and malformed spellings, and a second test checks quoted text with and
 * without its closing quote.
 */
#include "veldrano/compiler/core/token_literals.h"

#include <gtest/gtest.h>

namespace veldrano::compiler {
namespace {

TEST(TokenLiterals, EveryFormByItsValue) {
  struct Case {
    const char* token;
    LiteralForm form;
    std::optional<int64_t> value;
  };
  // Two characters pack high byte first: 65 * 256 + 66 = 0x4142. The twenty-digit dot literal
  // gives 2^32 instead of overflowing. A leading dot commits the token to being a literal, so .5x
  // is Malformed while 5x is None.
  const Case cases[] = {
      {"12", LiteralForm::Decimal, 12},
      {".12", LiteralForm::Dot, 12},
      {".01", LiteralForm::Dot, 1},
      {"0x1F", LiteralForm::Hex, 31},
      {"0X1", LiteralForm::Hex, 1},
      {"b'101'", LiteralForm::Binary, 5},
      {"B'1'", LiteralForm::Binary, 1},
      {"'A'", LiteralForm::Character, 65},
      {"' '", LiteralForm::Character, 32},
      {"'AB'", LiteralForm::Character, 0x4142},
      {".99999999999999999999", LiteralForm::Dot, int64_t{1} << 32},
      {".", LiteralForm::Malformed, std::nullopt},
      {"0x", LiteralForm::Malformed, std::nullopt},
      {".5x", LiteralForm::Malformed, std::nullopt},
      {"b'12'", LiteralForm::Malformed, std::nullopt},
      {"b'", LiteralForm::Malformed, std::nullopt},
      {"''", LiteralForm::Malformed, std::nullopt},
      {"x", LiteralForm::None, std::nullopt},
      {"b", LiteralForm::None, std::nullopt},
      {"5x", LiteralForm::None, std::nullopt},
      {"", LiteralForm::None, std::nullopt},
  };
  for (const Case& c : cases) {
    const TokenLiteral literal = ReadLiteral(c.token);
    EXPECT_EQ(literal.form, c.form) << c.token;
    EXPECT_EQ(literal.Number(), c.value) << c.token;
  }
}

TEST(TokenLiterals, TextKeepsItsCharacters) {
  const TokenLiteral closed = ReadLiteral("\"a\tb\"");
  EXPECT_TRUE(closed.IsText());
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.text, "a\tb");
  EXPECT_FALSE(closed.Number());
  // A missing end quote clears closed but loses none of the characters.
  const TokenLiteral open = ReadLiteral("\"abc");
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.text, "abc");
}

}  // namespace
}  // namespace veldrano::compiler
