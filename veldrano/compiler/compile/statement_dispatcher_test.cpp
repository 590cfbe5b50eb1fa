#include "veldrano/compiler/compile/statement_dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/statement_keywords.h"
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CheckFixture;
using veldrano::compiler::testing::CompileFixture;

namespace {

// The words of the line are read with a key that only the check and the
// dispatcher hold: an emitter, given the compiler, cannot reach them and takes
// the operands the check read.
template <class C>
concept ReadsWordsWithoutKey = requires(C& c) { c.Token(0); } || requires(C& c) { c.LineTokens(); } ||
                               requires(C& c) { c.Literal(0); } || requires(C& c) { c.lineTokens_; } ||
                               requires(C& c) { c.lineLiterals_; };
template <class R>
concept HoldsLineWords = requires(R& r) { r.LineTokens; };
static_assert(!ReadsWordsWithoutKey<Compiler>);
static_assert(!HoldsLineWords<CompilerRecords>);
static_assert(!std::is_default_constructible_v<LineKey>);
static_assert(!std::is_constructible_v<StatementCheck, Compiler&>);
static_assert(std::is_same_v<StatementEmitter, void (*)(Compiler&)>);

void SetTokens(Compiler& c, std::initializer_list<const char*> words) {
  c.SetLineTokens(std::vector<std::string>(words.begin(), words.end()));
}

}  // namespace

TEST(StatementTable, HasTheSeventyFourRowsWithUniqueKeywords) {
  const auto& table = StatementTable();
  EXPECT_EQ(table.size(), 74u);
  std::set<std::string_view> seen;
  for (const auto& row : table)
    for (auto k : row.keywords) EXPECT_TRUE(seen.insert(k).second) << k;
}

// The keywords that no name may take are the table's, case aside.
TEST(StatementTable, KeywordsAreTheListOfStatementKeywords) {
  std::set<std::string_view> table;
  for (const StatementRow& row : StatementTable()) table.insert(row.keywords.begin(), row.keywords.end());
  const std::span<const std::string_view> list = StatementKeywords();
  EXPECT_EQ(table, std::set<std::string_view>(list.begin(), list.end()));
  for (const char* name : {"GoTo", "dec53200", "EPWMDUTY", "glcd"}) EXPECT_TRUE(IsStatementKeyword(name)) << name;
  for (const char* name : {"", "got", "gotoo", "glcd_x0", "wreg1"}) EXPECT_FALSE(IsStatementKeyword(name)) << name;
}

// Each operand stands in a token the statement reads, once per form, and a
// byte number names a value or a written variable of its own form.
TEST(StatementTable, OperandsAreReadTokensAndByteNumbersNameAnOperand) {
  CheckFixture k;
  StatementCheck check(k.c(), LineKeyForTests::Key());
  for (const StatementRow& row : StatementTable()) {
    for (const StatementCase& sub : row.cases) {
      for (const OperandForm& form : sub.operands) {
        std::set<int> tokens;
        for (const Operand& o : form.operands) {
          EXPECT_TRUE(tokens.insert(o.token).second) << row.keywords[0] << " token " << o.token;
          EXPECT_GE(o.token, 1) << row.keywords[0];
          const int reads = sub.reads.Of(check);
          if (reads != kReadsAll && !form.applies) EXPECT_LT(o.token, reads) << row.keywords[0];
          if (o.kind != OperandKind::ByteOf) continue;
          bool named = false;
          for (const Operand& other : form.operands)
            named = named || (other.token == o.low && other.token < o.token &&
                              (other.kind == OperandKind::Value || other.kind == OperandKind::Written));
          EXPECT_TRUE(named) << row.keywords[0] << " token " << o.token;
        }
      }
    }
  }
}

// NOT x writes what x = x XOR 0XFFFFFF writes and leaves the statement's tokens as they were.
TEST(CompileStatement, NotXorsTheOperandAndKeepsTheTokens) {
  CheckFixture f;
  ASSERT_TRUE(f.loaded);
  SetTokens(f.c(), {"x", "=", "x", "XOR", "0XFFFFFF"});
  const ProgramLines xored = veldrano::compiler::testing::LinesWrittenFor(f.c(), [&] { CompileStatement(f.c()); });
  SetTokens(f.c(), {"NOT", "x"});
  EXPECT_EQ(veldrano::compiler::testing::LinesWrittenFor(f.c(), [&] { CompileStatement(f.c()); }), xored);
  const auto& t = LineKeyForTests::Words(f.c());
  EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 3)), (std::vector<std::string>{"NOT", "x", ""}));
  EXPECT_TRUE(f.f.diagnostics.lines.empty()) << f.f.diagnostics.lines.front();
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
      // MATRIX levels are read by the row before the emitter runs.
      {{"MATRIX", "BRGHT", "2"}, false},
      // A byte index past 16 bits or no number at all fails it; one in any literal form is taken.
      {{"PWMDUTY", "1", "d", "32768"}, true}, {{"EPWMDUTY", "1", "d", "-32768"}, true},
      {{"PWMDUTY", "1", "d", ".1"}, false}, {{"PWMDUTY", "0x1", "d", "b'1'"}, false},
      {{"MATRIX", "unknown", "999"}, false},
  };
  for (const Case& k : cases) {
    CompileFixture f;
    veldrano::compiler::testing::WireAddOns(*f.model);  // MATRIX needs its display set up
    SetTokens(*f.compiler, k.tokens);
    CheckStatement(*f.compiler);  // the operand reader's record, as a compile makes it
    if (f.compiler->StatementErrorFlag) continue;  // no code is made for a refused line
    const std::string keyword = vb::LCase(LineKeyForTests::Words(*f.compiler).at(0));
    const StatementRow* row = FindStatementRow(keyword);
    ASSERT_NE(row, nullptr) << keyword;
    const std::string t1 = LineKeyForTests::Words(*f.compiler).at(1);
    StatementEmitter handler = FindStatementCase(*row, t1).emit;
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
  AddMessage(c, "note");
  EXPECT_FALSE(c.StatementErrorFlag);
  EXPECT_TRUE(f.diagnostics.cells.empty());
  AddError(c, "first");
  AddError(c, "second");
  EXPECT_EQ(f.diagnostics.lines, (std::vector<std::string>{"note", "first", "second"}));
  EXPECT_EQ(c.records.ErrorCount, 2);
  EXPECT_EQ(c.records.MessageCount, 1);
  EXPECT_EQ((f.diagnostics.cells[{2, 5}]), "2");
  EXPECT_TRUE(c.StatementErrorFlag);
}

// The list jumps to a statement's line from the number the diagnostic keeps,
// also for the look-ups' own lines; project lines carry none.
TEST(Diagnostics, StatementLinesKeepTheirLineNumber) {
  CheckFixture f;
  ASSERT_TRUE(f.loaded);
  Compiler& c = f.c();
  f.f.diagnostics.ClearCompilerList();
  c.CurrentLine = 7;
  SetTokens(c, {"FROBNICATE"});
  CompileStatement(c);
  c.CurrentLine = 9;
  SetTokens(c, {"INC", "nowhere"});
  CompileStatement(c);
  AddMessage(c, "total");
  const auto& d = f.f.diagnostics;
  ASSERT_EQ(d.lines.size(), d.lineNumbers.size());
  ASSERT_GE(d.lines.size(), 3u);
  EXPECT_EQ(d.lineNumbers.front(), 7);
  EXPECT_EQ(d.lines.front().rfind("7 - ", 0), 0u) << d.lines.front();
  for (std::size_t i = 1; i + 1 < d.lines.size(); ++i) {
    EXPECT_EQ(d.lineNumbers[i], 9) << d.lines[i];
    EXPECT_EQ(d.lines[i].rfind("9 - ", 0), 0u) << d.lines[i];
  }
  EXPECT_EQ(d.lineNumbers.back(), std::nullopt);
}
