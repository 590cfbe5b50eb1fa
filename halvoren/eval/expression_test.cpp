/*
 * Feeds expression texts to an assembler fixture and compares the value returned, the diagnostic
 * lines collected, or both. The cases stand in tables run by loops, so a new case is usually one
 * more row. A loop that shares one fixture clears f.lines before each row; the other loops build a
 * fresh fixture per row. CurrentRadix is part of the input: the fixture starts in hexadecimal, and
 * several tests set it to 0 for decimal numbers.
 */
#include "halvoren/eval/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;

// Used for rows that expect a value and no diagnostic; rows about errors have structs of their
// own.
struct Case {
  const char* text;
  std::int32_t value;
};

TEST(AsmExpressionTest, LiteralFormsGiveTheirValues) {
  AssemblerFixture f;
  // The rows rely on the fixture's starting radix: plain 10 is 16 there, and the last letters of
  // 101B and 12D are digits, not suffixes. 17Q and \17 are octal, 1 * 8 + 7 = 15.
  const Case cases[] = {{"D'10'", 10},  {".10", 10},     {"0x0A", 10},    {"H'0A'", 10},  {"0Ah", 10},
                        {"B'1010'", 10}, {"O'12'", 10},  {"'A'", 65},     {"\"A\"", 65},  {"A'A'", 65},
                        {"'\\n'", 10},   {"'\\101'", 65}, {"'\\x41'", 65}, {"17Q", 15},    {"17o", 15},
                        {"\\17", 15},    {"0FFh", 255},  {"h'ff'", 255},  {"10", 16},     {"101B", 0x101B},
                        {"12D", 0x12D}};
  for (const auto& c : cases) {
    // Lines left by one row would fail the emptiness check of the next.
    f.lines.clear();
    EXPECT_EQ(f.Eval(c.text), c.value) << c.text;
    EXPECT_TRUE(f.lines.empty()) << c.text << ": " << (f.lines.empty() ? "" : f.lines[0]);
  }
  // Under radix 0 the same texts change meaning: the final B and D become suffixes, so 101B is 5
  // and 12D is 12.
  f.a.state.CurrentRadix = 0;
  EXPECT_EQ(f.Eval("101B"), 5);
  EXPECT_EQ(f.Eval("12D"), 12);
  EXPECT_EQ(f.Eval("10"), 10);
}

TEST(AsmExpressionTest, OperatorsFollowThePrecedenceTable) {
  AssemblerFixture f;
  f.a.state.CurrentRadix = 0;
  // In 1 | 2 ^ 3 & 1 the & binds tighter and gives 1; | and ^ share a level and run from the left,
  // so (1 | 2) ^ 1 = 2. The rows with 1/0 pass just when the right side is skipped, since a
  // division by zero would leave a line. In 3 -5 the minus is binary although it touches the 5.
  const Case cases[] = {
      {"1|2+3*4", 15},       {"2 + 3 * 4", 14},  {"2 * 3 + 4", 10},   {"10 - 3 - 2", 5},  {"(2 + 3) * 4", 20},
      {"1 == 2 + 3 * 4", 0}, {"1 || 1/0", 1},    {"0 && 1/0", 0},     {"-7 / 2", -3},     {"-7 % 2", -1},
      {"1 << 32", 1},        {"-1 >> 28", 15},   {"8 << -2", 2},      {"-5", -5},         {"3 - -5", 8},
      {"3 -5", -2},          {"HIGH 0x1234", 0x12}, {"LOW 0x1234", 0x34}, {"UPPER 0x120000", 0x12},
      {"1+2*3<<1", 14},      {"~0", -1},         {"!5", 0},           {"5 > 3 && 2 < 1", 0},
      {"1 | 2 ^ 3 & 1", 2},  {"2 * (3 + 4) * 5", 70}};
  for (const auto& c : cases) {
    f.lines.clear();
    EXPECT_EQ(f.Eval(c.text), c.value) << c.text;
    EXPECT_TRUE(f.lines.empty()) << c.text;
  }
}

// The inputs sit at the limits of 32-bit arithmetic. 1 >> -33 turns into 1 << 33 and, modulo 32,
// into 1 << 1 = 2. The count 0x80000000 is negative and its magnitude reduces to 0, which leaves
// the left operand unchanged.
TEST(AsmExpressionTest, ArithmeticWrapsAndNeverTraps) {
  AssemblerFixture f;
  f.a.state.CurrentRadix = 0;
  EXPECT_EQ(f.Eval("0x7FFFFFFF + 1"), INT32_MIN);
  EXPECT_EQ(f.Eval("0x80000000 / -1"), INT32_MIN);
  EXPECT_EQ(f.Eval("0x80000000 % -1"), 0);
  EXPECT_EQ(f.Eval("1 << 33"), 2);
  EXPECT_EQ(f.Eval("1 >> -33"), 2);
  EXPECT_EQ(f.Eval("0x80000000 << 0x80000000"), INT32_MIN);
  EXPECT_EQ(f.Eval("4294967297"), 1);
  EXPECT_TRUE(f.lines.empty());
}

TEST(AsmExpressionTest, ErrorsAreReportedAndGiveZero) {
  struct ErrCase {
    const char* text;
    const char* line;
  };
  // The rows mix errors that abandon the parse, such as 3 4, with ones after which it goes on,
  // such as B'102'. Just the first line is compared, so a row does not show whether more follow.
  const ErrCase cases[] = {
      {"5/0", "Error[114]  : Divide by zero"},
      {"5 % 0", "Error[114]  : Divide by zero"},
      {"3 4", "Error[112]  : Missing operator"},
      {"3 +", "Error[128]  : Missing argument(s)"},
      {"* 3", "Error[128]  : Missing argument(s)"},
      {"3 ~4", "Error[128]  : Missing argument(s)"},
      {"- 5", "Error[128]  : Missing argument(s)"},
      {"()", "Error[124]  : Illegal argument"},
      {"(3", "Error[109]  : Unmatched ("},
      {"3)", "Error[110]  : Unmatched )"},
      {"=", "Error[108]  : Illegal character (=)"},
      {"UNKNOWN + 1", "Error[113]  : Symbol not previously defined (UNKNOWN)"},
      {"'AB'", "Error[124]  : Illegal argument (expected single character)"},
      {"B'102'", "Error[107]  : Illegal digit (2 in binary)"},
      {"'\\q'", "Error[107]  : Illegal digit (q)"},
      {"'A", "Warning[209]: Missing quote"},
      {"HIGH 0x12345", "Message[311]: Operand of HIGH operator was larger than H'FFFF'."},
  };
  for (const auto& c : cases) {
    AssemblerFixture f;
    f.Eval(c.text);
    // ASSERT ends the test when no line was written, because the next check reads lines[0].
    ASSERT_FALSE(f.lines.empty()) << c.text;
    EXPECT_EQ(f.lines[0], c.line) << c.text;
  }
  AssemblerFixture f;
  // An abandoned parse gives 0, but 'AB' is merely reported and keeps its first character, 65.
  // HIGH -1 takes bits 8 to 15 of 0xFFFFFFFF, which are 0xFF.
  EXPECT_EQ(f.Eval("5/0"), 0);
  EXPECT_EQ(f.Eval("3 4"), 0);
  EXPECT_EQ(f.Eval("HIGH -1"), 0xFF);
  EXPECT_EQ(f.Eval("'AB'"), 65);
}

TEST(AsmExpressionTest, StrayOperandsAndOperatorsWithoutTheirOnePrimary) {
  // Holds the complete expected output, so the number and the order of the lines are checked too.
  struct LinesCase {
    const char* text;
    std::vector<std::string> lines;
  };
  const std::string missingOperator = "Error[112]  : Missing operator";
  const std::string missingArgument = "Error[128]  : Missing argument(s)";
  // The row 3 () has one line because the empty group has already abandoned the parse, which
  // suppresses 112. In LOW ~ the ~ is the operand of LOW and finds nothing after it; the failure
  // is reported once although two operators are waiting.
  const LinesCase cases[] = {
      // an operand after a complete one is read, and its own error comes first
      {"1 zz", {"Error[113]  : Symbol not previously defined (zz)", missingOperator}},
      {"3 'AB'", {"Error[124]  : Illegal argument (expected single character)", missingOperator}},
      {"3 B'12'", {"Error[107]  : Illegal digit (2 in binary)", missingOperator}},
      {"3 ()", {"Error[124]  : Illegal argument"}},
      {"3 (4)", {missingOperator}},
      // a unary operator, or the right operand of a tighter operator, takes one primary
      {"1 + 2 * HIGH", {missingArgument}},
      {"2 * - 3", {missingArgument}},
      {"LOW ~", {missingArgument}},
  };
  for (const auto& c : cases) {
    AssemblerFixture f;
    EXPECT_EQ(f.Eval(c.text), 0) << c.text;
    EXPECT_EQ(f.lines, c.lines) << c.text;
  }
  // Primaries that carry their own unary or quoted parts stay whole.
  const Case fine[] = {{"~-1", 0},         {"!!5", 1},         {"-(2 + 3)", -5},   {"HIGH H'1234' + 1", 0x13},
                       {"2 * HIGH 0x1234", 0x24}, {"-A'A'", -65}, {"LOW (HIGH 0x1234)", 0x12}};
  // These values show how far an operator reaches: HIGH H'1234' + 1 is 0x12 + 1 = 0x13, whereas
  // the high byte of the whole sum would be 0x12.
  for (const auto& c : fine) {
    AssemblerFixture f;
    EXPECT_EQ(f.Eval(c.text), c.value) << c.text;
    EXPECT_TRUE(f.lines.empty()) << c.text << ": " << (f.lines.empty() ? "" : f.lines[0]);
  }
}

// HIGH, LOW and UPPER bind first wherever a value may stand: after every
// binary operator, also as the right operand of one that binds tighter than
// the operator before it, and after another unary operator.
TEST(AsmExpressionTest, ByteOperatorsBindFirstAfterEveryOperator) {
  // A loose operator before a tighter one puts the byte operator on the path where ParseBinary
  // calls ParsePrimary: 1 + 2 * LOW 0x1234 is 1 + 2 * 52 = 105. Some logical rows use 0x1200,
  // whose low byte is 0, so that the result depends on the byte chosen.
  const Case cases[] = {
      {"1 + 2 * HIGH 0x1234", 37},          {"1 + 2 * LOW 0x1234", 105},          {"1 + 2 * UPPER 0x123456", 37},
      {"1 + 100 / HIGH 0x1234", 6},         {"1 + 100 / LOW 0x1234", 2},          {"1 + 100 / UPPER 0x123456", 6},
      {"1 + 100 % HIGH 0x1234", 11},        {"1 + 100 % LOW 0x1234", 49},         {"1 + 100 % UPPER 0x123456", 11},
      {"0xFF & 2 + HIGH 0x1234", 20},       {"0xFF & 2 + LOW 0x1234", 54},        {"0xFF & 2 + UPPER 0x123456", 20},
      {"0xFF & 100 - HIGH 0x1234", 82},     {"0xFF & 100 - LOW 0x1234", 48},      {"0xFF & 100 - UPPER 0x123456", 82},
      {"0xF000 | 1 << HIGH 0x0304", 61448}, {"0xF000 | 1 << LOW 0x0304", 61456}, {"0xF000 | 1 << UPPER 0x050000", 61472},
      {"0xF000 | 0x80 >> HIGH 0x0304", 61456}, {"0xF000 | 0x80 >> LOW 0x0304", 61448},
      {"0xF000 | 0x80 >> UPPER 0x050000", 61444},
      {"6 | 18 >= HIGH 0x1234", 7},         {"6 | 18 >= LOW 0x1234", 6},          {"6 | 18 >= UPPER 0x123456", 7},
      {"6 | 19 > HIGH 0x1234", 7},          {"6 | 19 > LOW 0x1234", 6},           {"6 | 19 > UPPER 0x123456", 7},
      {"6 | 18 < HIGH 0x1234", 6},          {"6 | 18 < LOW 0x1234", 7},           {"6 | 18 < UPPER 0x123456", 6},
      {"6 | 20 <= HIGH 0x1234", 6},         {"6 | 20 <= LOW 0x1234", 7},          {"6 | 20 <= UPPER 0x123456", 6},
      {"6 | 18 == HIGH 0x1234", 7},         {"6 | 18 == LOW 0x1234", 6},          {"6 | 18 == UPPER 0x123456", 7},
      {"6 | 18 != HIGH 0x1234", 6},         {"6 | 18 != LOW 0x1234", 7},          {"6 | 18 != UPPER 0x123456", 6},
      {"0x100 | 0xFF & HIGH 0x1234", 274},  {"0x100 | 0xFF & LOW 0x1234", 308},   {"0x100 | 0xFF & UPPER 0x123456", 274},
      {"1 && 0x12 ^ HIGH 0x1234", 0},       {"1 && 0x12 ^ LOW 0x1234", 1},        {"1 && 0x12 ^ UPPER 0x123456", 0},
      {"1 && 0 | HIGH 0x1234", 1},          {"1 && 0 | LOW 0x1200", 0},           {"1 && 0 | UPPER 0x123456", 1},
      {"0 || 1 && HIGH 0x1234", 1},         {"0 || 1 && LOW 0x1200", 0},          {"0 || 1 && UPPER 0x123456", 1},
      {"0 || HIGH 0x1234", 1},              {"0 || LOW 0x1200", 0},               {"0 || UPPER 0x3456", 0},
      {"-HIGH 0x1234", -18},                {"+LOW 0x1234", 52},                  {"~UPPER 0x123456", -19},
      {"!HIGH 0x0034", 1},                  {"LOW HIGH 0x1234", 18},              {"UPPER -HIGH 0x1234", 255},
      {"1 + 2 * -HIGH 0x1234", -35},        {"1 + 2 * ~LOW 0x1234", -105},        {"3 * HIGH UPPER 0x120000", 0},
      // every literal form after the operator word, in either case, with or without blanks
      {"1+2*high 0x1234", 37},              {"1 + 2 * HIGH(0x1234)", 37},         {"1 + 2 * HIGH H'1234'", 37},
      {"1 + 2 * HIGH 1234h", 37},           {"1 + 2 * HIGH .4660", 37},           {"1 + 2 * HIGH D'4660'", 37},
      {"1 + 2 * HIGH 4660d", 37},           {"1 + 2 * HIGH 11064o", 37},          {"1 + 2 * HIGH Q'11064'", 37},
      {"1 + 2 * HIGH \\11064", 37},         {"1 + 2 * LOW B'00010010'", 37},      {"1 + 2 * LOW 10010b", 37},
      {"1 + 2 * LOW 'A'", 131},             {"1 + 2 * LOW \"A\"", 131},           {"1 + 2 * Low A'A'", 131},
      {"1 + 2 * LOW '\\n'", 21},            {"1 + 2 * HIGH 0x1234 * 2", 73},      {"10 - 2 * HIGH 0x0304 - 1", 3},
      {"0x10 | 2 * HIGH 0x0304 & 0xFF", 22},
  };
  for (const auto& c : cases) {
    AssemblerFixture f;
    // The suffix rows need this: in hexadecimal radix the d of 4660d and the b of 10010b would be
    // digits.
    f.a.state.CurrentRadix = 0;
    EXPECT_EQ(f.Eval(c.text), c.value) << c.text;
    EXPECT_TRUE(f.lines.empty()) << c.text << ": " << (f.lines.empty() ? "" : f.lines[0]);
  }
}

TEST(AsmExpressionTest, PassOneIsSilentAndLocationCounterFollowsTheCore) {
  AssemblerFixture f;
  // The unknown name counts as 0, hence 0 + 2 = 2. The evaluator itself does not look at PassOne
  // and reports the symbol as usual, so the line is held back after that call.
  f.a.state.PassOne = true;
  EXPECT_EQ(f.Eval("NOTYET + 2"), 2);
  EXPECT_TRUE(f.lines.empty());
  f.a.state.PassOne = false;
  // The same counter is halved for address unit 1 and used unchanged for unit 2, where $ + 2 is
  // 0x22.
  f.a.state.LocationCounter = 0x20;
  f.a.state.AddressUnit = 1;
  EXPECT_EQ(f.Eval("$"), 0x10);
  f.a.state.AddressUnit = 2;
  EXPECT_EQ(f.Eval("$ + 2"), 0x22);
}

TEST(AsmExpressionTest, SymbolsAndDefineNamesAsOperands) {
  AssemblerFixture f;
  // With COUNT at 7, COUNT * 2 is 14 and the high byte of 7 << 8 = 0x700 is 7, together 21.
  f.a.symbols.DefineSymbol("COUNT", sym::kConstant, 7);
  f.a.symbols.DefineSymbol("DEF", sym::kDefine, 0);
  EXPECT_EQ(f.Eval("COUNT * 2 + HIGH (COUNT << 8)"), 21);
  EXPECT_TRUE(f.lines.empty());
  // DEF is spelled with hexadecimal digits, but a plain number must begin with a decimal digit, so
  // it is read as a name. Its type is not accepted in an operand, which gives a warning without
  // stopping the parse.
  f.Eval("DEF");
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], "Warning[225]: Invalid label in operand (DEF)");
}

}  // namespace
}  // namespace halvoren
