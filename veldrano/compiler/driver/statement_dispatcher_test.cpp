/*
 * Exercises the statement table, the token rewriting and failure reporting of CompileStatement,
 * and the counters behind AddError and AddMessage. The CompileStatement tests put words directly
 * into the token list of a new fixture, compile them, and read the outcome from the tokens, the
 * operand scratch, the posted lines or the error flag.
 */
#include "veldrano/compiler/driver/statement_dispatcher.h"

#include <gtest/gtest.h>

#include <set>

#include "veldrano/compiler/driver/compile_test_support.h"
#include "veldrano/compiler/driver/diagnostics.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

void SetTokens(Compiler& c, std::initializer_list<const char*> words) {
  c.LineTokens().assign(kLineTokenCount, std::string());
  int i = 0;
  for (const char* w : words) c.Token(i++) = w;
}

}  // namespace

TEST(StatementTable, HasTheSixtyFourRowsWithUniqueKeywords) {
  const auto& table = StatementTable();
  EXPECT_EQ(table.size(), 64u);
  // One set spans the whole table, so a keyword repeated within a row or between rows fails and is
  // printed.
  std::set<std::string_view> seen;
  for (const auto& row : table)
    for (auto k : row.keywords) EXPECT_TRUE(seen.insert(k).second) << k;
}

// XOR with 24 set bits inverts up to three bytes: 0x00000F becomes 0xFFFFF0. Token 1 reads the
// same before and after.
TEST(CompileStatement, NotIsRewrittenAsXorIntoTheOperand) {
  CompileFixture f;
  SetTokens(*f.compiler, {"NOT", "flags"});
  CompileStatement(*f.compiler);
  const auto& t = f.model->compiler.LineTokens;
  EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 5)),
            (std::vector<std::string>{"flags", "flags", "flags", "XOR", "0XFFFFFF"}));
  EXPECT_EQ(f.model->compiler.OperandScratch[0], "flags");
}

TEST(CompileStatement, BadNumericArgumentsPostTheGenericFailure) {
  struct Case {
    std::initializer_list<const char*> tokens;
    bool fails;
  };
  // The pairs sit on the limits: 255 passes and 256 fails, -32768 passes and 32768 fails. An
  // unknown MATRIX word reports nothing, even with 999 behind it.
  const Case cases[] = {
      {{"MATRIX", "BRGHT", "256"}, true},   {{"matrix", "brght", "255"}, false},
      {{"MATRIX", "ATTRIB", "1", "2", "3", "-1"}, true},
      {{"PWMDUTY", "1", "d", "32768"}, true}, {{"EPWMDUTY", "1", "d", "-32768"}, false},
      {{"MATRIX", "unknown", "999"}, false}, {{"TIMER", "later"}, false},
  };
  for (const Case& k : cases) {
    CompileFixture f;
    // Reappears unchanged as the 7 that opens the expected line.
    f.compiler->CurrentLine = 7;
    SetTokens(*f.compiler, k.tokens);
    CompileStatement(*f.compiler);
    if (k.fails) {
      EXPECT_EQ(f.diagnostics.lines, (std::vector<std::string>{"7 -  Generic error not managed"})) << *k.tokens.begin();
      EXPECT_EQ(f.compiler->StatementErrorFlag, -1);
    } else {
      EXPECT_TRUE(f.diagnostics.lines.empty()) << *k.tokens.begin();
    }
  }
}

TEST(Diagnostics, ErrorsCountAndMarkTheStatementMessagesOnlyCount) {
  CompileFixture f;
  Compiler& c = *f.compiler;
  c.MessageText = "note";
  AddMessage(c);
  EXPECT_EQ(c.StatementErrorFlag, 0);
  EXPECT_TRUE(f.diagnostics.cells.empty());
  c.MessageText = "first";
  AddError(c);
  c.MessageText = "second";
  AddError(c);
  // Messages and errors share one list in posting order, while their counts stay separate.
  EXPECT_EQ(f.diagnostics.lines, (std::vector<std::string>{"note", "first", "second"}));
  EXPECT_EQ(c.records.ErrorCount, 2);
  EXPECT_EQ(c.records.MessageCount, 1);
  EXPECT_EQ((f.diagnostics.cells[{2, 5}]), "2");
  EXPECT_EQ(c.StatementErrorFlag, -1);
  EXPECT_EQ(c.MessageText, "second");
}
