/*
 * Checks literal splitting at three levels. The first tests pass ReadLiteral's result straight to
 * SplitConstantBytes and compare outcome and byte texts. The next uses the overload that takes a
 * Compiler and looks at the posted line, the error flag and the exception. The last compiles whole
 * small programs, so that a malformed literal is seen as a counted error wherever a statement or a
 * DIM reads it.
 */
#include "veldrano/compiler/expr/literal_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/operand_test_support.h"

using namespace veldrano::compiler;

TEST(SplitConstantBytes, Cases) {
  struct Case { const char* literal; LiteralSplit result; const char *low, *high, *upper; };
  // The highest byte in use is written without padding and those below it in full: .256 gives
  // "0X00" and "0X1", and the 17-digit binary case pads its two lower bytes to eight digits. A
  // value over 24 bits leaves its hexadecimal digits in the high field, so .16777216 shows
  // "1000000" there, while a malformed literal leaves all three at ".0". Tokens that are no
  // constants, such as 5 and abc, are Ok with the same defaults.
  const Case cases[] = {
      {".255", LiteralSplit::Ok, "0XFF", "0X0", "0X0"},
      {".256", LiteralSplit::Ok, "0X00", "0X1", "0X0"},
      {".65536", LiteralSplit::Ok, "0X00", "0X00", "0X1"},
      {".16777215", LiteralSplit::Ok, "0XFF", "0XFF", "0XFF"},
      {".16777216", LiteralSplit::NotValid, ".0", "1000000", ".0"},
      {".", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"0x", LiteralSplit::NotValid, ".0", ".0", ".0"},
      // Characters after the digits or the closing quote: the literal is refused whole.
      {".-1", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {".12abc", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {".2.5", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {".5+y", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"0x1G", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"0x12+3", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"b'101'x", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"b'102'", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {".99999999999", LiteralSplit::ConversionFailed, ".0", ".0", ".0"},
      {"0x00FF", LiteralSplit::Ok, "0XFF", "0X0", "0X0"},
      {"0xabc", LiteralSplit::Ok, "0XBC", "0XA", "0X0"},
      {"0x1234567", LiteralSplit::NotValid, ".0", "1234567", ".0"},
      {"0x000", LiteralSplit::Ok, "0X0", "0X0", "0X0"},
      {"'A'", LiteralSplit::Ok, ".65", "0X0", "0X0"},
      {"'AB'", LiteralSplit::Ok, ".66", ".65", "0X0"},
      {"'ABC'", LiteralSplit::Ok, ".67", ".66", ".65"},
      {"'''", LiteralSplit::Ok, ".39", "0X0", "0X0"},  // no valid character constant
      {"'A\\'", LiteralSplit::Ok, ".92", ".65", "0X0"},
      {"'ABCD'", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"''", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"'", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"b'1'", LiteralSplit::Ok, "B'1'", "0X0", "0X0"},
      {"b'101'", LiteralSplit::Ok, "B'101'", "0X0", "0X0"},
      {"B'0000000100000000'", LiteralSplit::Ok, "B'00000000'", "B'1'", "0X0"},
      {"b'10000000000000001'", LiteralSplit::Ok, "B'00000001'", "B'00000000'", "B'1'"},
      {"b'1000000000000000000000000'", LiteralSplit::NotValid, ".0", "1000000", ".0"},
      {"B''", LiteralSplit::NotValid, ".0", ".0", ".0"},
      {"b'0000'", LiteralSplit::Ok, "0X0", "0X0", "0X0"},
      {"5", LiteralSplit::Ok, ".0", ".0", ".0"},
      {"abc", LiteralSplit::Ok, ".0", ".0", ".0"},
      {"'A", LiteralSplit::NotValid, ".0", ".0", ".0"},
  };
  for (const auto& c : cases) {
    ConstantBytes b;
    EXPECT_EQ(SplitConstantBytes(veldrano::ReadLiteral(c.literal), b), c.result) << c.literal;
    EXPECT_EQ(b.low, c.low) << c.literal;
    EXPECT_EQ(b.high, c.high) << c.literal;
    EXPECT_EQ(b.upper, c.upper) << c.literal;
  }
}

TEST(SplitConstantBytes, ZeroTestOnlyForRealZeros) {
  // Shared by all the splits in this test, which works because each split resets it.
  ConstantBytes b;
  for (const char* zero : {".0", ".00", "0x0", "0x000", "B'0000'"}) {
    SplitConstantBytes(veldrano::ReadLiteral(zero), b);
    EXPECT_TRUE(IsZeroConstant(b)) << zero;
  }
  SplitConstantBytes(veldrano::ReadLiteral("abc"), b);
  // The fields are now ".0", the mark of no constant, which must not pass for a zero.
  EXPECT_FALSE(IsZeroConstant(b));
  SplitConstantBytes(veldrano::ReadLiteral(".1"), b);
  EXPECT_FALSE(IsZeroConstant(b));
}

TEST(SplitConstantBytesInCompiler, PostsMessage21WithTheLineAndFailsBeyond32Bits) {
  veldrano::compiler::testing::CompileFixture f;
  Compiler& c = *f.compiler;
  c.CurrentLine = 14;
  // 16777216 is one more than three bytes can hold.
  SplitConstantBytes(c, SpelledOperand(c, ".16777216"));
  EXPECT_EQ(f.diagnostics.lines, (std::vector<std::string>{"14 - .16777216 Constant not valid"}));
  EXPECT_TRUE(c.StatementErrorFlag);
  // A valid literal still splits normally while the error flag from the one before is set.
  const ConstantBytes b = SplitConstantBytes(c, SpelledOperand(c, ".256"));
  EXPECT_EQ(b.low, "0X00");
  EXPECT_EQ(b.high, "0X1");
  EXPECT_FALSE(IsZeroConstant(b));
  EXPECT_THROW(SplitConstantBytes(c, SpelledOperand(c, ".99999999999")), StatementFailure);
  // Still only the first message: the literal beyond 32 bits throws without posting a line.
  EXPECT_EQ(f.diagnostics.lines.size(), 1u);
}

// An empty or malformed literal is no number: each is a counted error at its
// line, in every place a literal is read, and a refused DIM places nothing.
TEST(MalformedLiterals, AreCountedErrorsAtTheirLine) {
  // The expected messages are in English, so the language is set before the first fixture is
  // built.
  setenv("VELDRANO_LANG", "en", 1);
  struct Case {
    std::vector<std::string> lines;  // after DIM a AS BYTE, from line 1
    // The literal as the diagnostic has to quote it, including a sign or trailing characters.
    std::string literal;
  };
  const Case cases[] = {
      {{"a = ."}, "."},
      {{"a = 0x"}, "0x"},
      {{"a = ''"}, "''"},
      {{"a = a * 0x"}, "0x"},
      {{"FOR a = . TO .10", "NEXT"}, "."},
      {{"IF a > '' THEN", "END IF"}, "''"},
      {{"DIM t(.1.2) AS BYTE"}, ".1.2"},
      {{"DIM t(0xG) AS BYTE"}, "0xG"},
      {{"DIM t(b'2') AS BYTE"}, "b'2'"},
      {{"DIM t(.5x) AS BYTE"}, ".5x"},
      {{"DIM t(-.5) AS BYTE"}, "-.5"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> source = {"DIM a AS BYTE"};
    source.insert(source.end(), k.lines.begin(), k.lines.end());
    veldrano::compiler::testing::CompileFixture f(source);
    // Errors in the source do not stop the compile; it still has to end as Completed.
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    const auto& d = f.diagnostics.lines;
    SCOPED_TRACE(::testing::PrintToString(d));
    // An assertion, because d[0] is read next.
    ASSERT_FALSE(d.empty()) << k.lines[0];
    EXPECT_EQ(d[0], "1 - " + k.literal + " Constant not valid") << k.lines[0];
    // One error and the total: a DIM refused for its bound keeps its name.
    EXPECT_EQ(f.model->compiler.ErrorCount, 2) << k.lines[0];
    // The error goes to the diagnostics alone, with no message shown besides.
    EXPECT_TRUE(f.messages.shown.empty()) << k.lines[0];
  }
  // Well-formed indexes give their value: .10 and 10 both declare t(0) to t(10).
  for (const char* dim : {"DIM t(.10) AS BYTE", "DIM t(10) AS BYTE", "DIM t(0x0A) AS BYTE"}) {
    veldrano::compiler::testing::CompileFixture f({dim});
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    // A program without errors ends at 1, since the total is counted too; that is why the refused
    // literals above end at 2.
    EXPECT_EQ(f.model->compiler.ErrorCount, 1) << dim << ::testing::PrintToString(f.diagnostics.lines);
    // An upper bound of 10 gives the elements 0 to 10, hence 11 bytes reserved for t. rfind with
    // position 0 matches only at the start of the line.
    EXPECT_NE(std::find_if(f.Asm().begin(), f.Asm().end(),
                           [](const std::string& l) { return l.rfind("t:.11", 0) == 0; }),
              f.Asm().end())
        << dim;
  }
}
