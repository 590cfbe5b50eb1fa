#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/core/element_index.h"

#include <gtest/gtest.h>

namespace veldrano::compiler {
namespace {

TEST(TokenLiterals, EveryFormByItsValue) {
  struct Case {
    const char* token;
    LiteralForm form;
    std::optional<int64_t> value;
  };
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
  const TokenLiteral open = ReadLiteral("\"abc");
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.text, "abc");
}

}  // namespace
}  // namespace veldrano::compiler

// An element's constant index goes into the program as its value, whatever
// its form; any other index as written.
TEST(ElementIndex, ConstantsAreWrittenByTheirValue) {
  using namespace veldrano::compiler;
  struct Case { const char* operand; const char* index; };
  const Case cases[] = {
      {"x(0)", "0x0"},       {"x(10)", "0xA"},        {"x(0012)", "0xC"},    {"x(3)+1", "0x3"},
      {"x(.92)", "0x5C"},    {"x(0x5c)", "0x5C"},     {"x(b'101')", "0x5"},  {"t('\\')", "0x5C"},
      {"t(''')", "0x27"},    {"t(',')", "0x2C"},      {"t(' ')", "0x20"},    {"t('\t')", "0x9"},
      // Digits of any length are a number, past every bound when too long.
      {"x(1234567890)", "0x499602D2"}, {"x(99999999999)", "0x100000000"}, {"x(i)", "i"}, {"buf(idx(1))", "idx(1)"},
      {"x(0x)", "0x"},       {"plain", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetArrayIndex(c.operand), c.index) << c.operand;
    EXPECT_EQ(IsVariablyIndexedElement(c.operand), c.index[0] == 'i') << c.operand;
  }
}
