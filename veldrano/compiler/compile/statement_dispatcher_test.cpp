#include "veldrano/compiler/compile/statement_dispatcher.h"

#include <gtest/gtest.h>

#include <set>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/driver/checks_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CheckFixture;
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
  std::set<std::string_view> seen;
  for (const auto& row : table)
    for (auto k : row.keywords) EXPECT_TRUE(seen.insert(k).second) << k;
}

TEST(CompileStatement, NotIsRewrittenAsXorIntoTheOperand) {
  CheckFixture f;
  ASSERT_TRUE(f.loaded);
  SetTokens(f.c(), {"NOT", "x"});
  CompileStatement(f.c());
  const auto& t = f.m().compiler.LineTokens;
  EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 5)),
            (std::vector<std::string>{"x", "x", "x", "XOR", "0XFFFFFF"}));
  EXPECT_EQ(f.m().compiler.OperandScratch[0], "x");
}

// The table's handlers convert numeric arguments to the emitters' types; a
// value that does not fit fails the call (CompileStatement's guard then posts
// the generic failure line, which the compile tests show).
TEST(StatementTable, NumericArgumentsThatDoNotFitFailTheCall) {
  struct Case {
    std::initializer_list<const char*> tokens;
    bool fails;
  };
  const Case cases[] = {
      {{"MATRIX", "BRGHT", "256"}, true},   {{"matrix", "brght", "255"}, false},
      {{"MATRIX", "ATTRIB", "1", "2", "3", "-1"}, true},
      {{"PWMDUTY", "1", "d", "32768"}, true}, {{"EPWMDUTY", "1", "d", "-32768"}, false},
      {{"MATRIX", "unknown", "999"}, false},
  };
  for (const Case& k : cases) {
    CompileFixture f;
    SetTokens(*f.compiler, k.tokens);
    const std::string keyword = vb::LCase(f.compiler->Token(0));
    const StatementRow* row = nullptr;
    for (const auto& r : StatementTable())
      for (auto w : r.keywords)
        if (w == keyword) row = &r;
    ASSERT_NE(row, nullptr) << keyword;
    const std::string t1 = vb::LCase(f.compiler->Token(1));
    StatementHandler handler = row->handler;
    for (const auto& sub : row->subCases)
      if (!handler && (sub.token1.empty() || sub.token1 == t1)) {
        handler = sub.handler;
        break;
      }
    if (!handler) {
      EXPECT_FALSE(k.fails) << *k.tokens.begin();
      continue;
    }
    bool threw = false;
    try {
      handler(*f.compiler);
    } catch (const std::exception&) {
      threw = true;
    }
    EXPECT_EQ(threw, k.fails) << *k.tokens.begin() << " " << t1;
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
  EXPECT_EQ(f.diagnostics.lines, (std::vector<std::string>{"note", "first", "second"}));
  EXPECT_EQ(c.records.ErrorCount, 2);
  EXPECT_EQ(c.records.MessageCount, 1);
  EXPECT_EQ((f.diagnostics.cells[{2, 5}]), "2");
  EXPECT_EQ(c.StatementErrorFlag, -1);
  EXPECT_EQ(c.MessageText, "second");
}
