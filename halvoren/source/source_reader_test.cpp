/*
 * Feeds short texts, macro bodies and WHILE loops to the reader and checks the statements, listing
 * lines, line numbers and level state that come out. The fixture writes a text to a temporary
 * folder and loads it as file 0; macro and WHILE levels are set up directly in the state, without
 * the directives that would open them.
 */
#include "halvoren/source/source_reader.h"

#include <gtest/gtest.h>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;
using testing::TempDir;

struct ReaderFixture : AssemblerFixture {
  TempDir dir;
  std::string list, statement;
  // StartPass empties the levels, so a test puts its macro or WHILE levels in place after Load;
  // TabSize and CaseSensitive are set before it and survive.
  void Load(const std::string& text) {
    SourceFileRecord& rec = a.files.Add(0, dir.Write("T.ASM", text));
    ASSERT_EQ(OpenSourceFile(rec), 0);
    a.reader.StartPass();
  }
  std::string Next() {
    a.reader.ReadSourceLine(list, statement);
    return statement;
  }
};

TEST(AsmSourceReaderTest, LinesAreCutTabsExpandedAndLineEndsAccepted) {
  ReaderFixture f;
  f.Load(std::string(250, 'x') + "\r\na\tb\r12345678\tc\n" + std::string(197, 'y') + "\tz\r\n\r\nlast");
  EXPECT_EQ(f.Next(), std::string(200, 'x'));
  // A lone CR ends this line, which is why the next one is already number 3.
  EXPECT_EQ(f.Next(), "a       b");
  EXPECT_EQ(f.Next(), "12345678        c");
  EXPECT_EQ(f.a.state.ListingLineNumber, 3);
  f.Next();
  // The line is 199 characters as written: its tab is expanded in full.
  EXPECT_EQ(f.list, std::string(197, 'y') + "   z");
  EXPECT_EQ(f.Next(), "");
  EXPECT_EQ(f.Next(), "last");
  EXPECT_FALSE(f.a.state.SourceEnded);
  EXPECT_EQ(f.Next(), "");
  EXPECT_TRUE(f.a.state.SourceEnded);
  EXPECT_EQ(f.a.files.Find(0)->totalLines, 6);
}

TEST(AsmSourceReaderTest, CommentsQuotesAndCaseFolding) {
  ReaderFixture f;
  f.a.state.CaseSensitive = false;
  // The backslash keeps the second string open past its quote, so the semicolon after it starts no
  // comment.
  f.Load(" movlw 'a' ; load\n dt \"a;b\", \"\\\";\" ;x\n   nop   \t  \n");
  EXPECT_EQ(f.Next(), " MOVLW 'a'");
  EXPECT_EQ(f.list, " MOVLW 'a' ; load");
  EXPECT_EQ(f.Next(), " DT \"a;b\", \"\\\";\"");
  EXPECT_EQ(f.Next(), "   NOP");
}

TEST(AsmSourceReaderTest, TabSizeOption) {
  ReaderFixture f;
  f.a.state.TabSize = 4;
  f.Load("ab\tc\n");
  EXPECT_EQ(f.Next(), "ab  c");
}

TEST(AsmSourceReaderTest, MacroLevelsReplayTheirBodyThenReturnToTheFile) {
  ReaderFixture f;
  f.Load("after\n");
  std::vector<RecordedLine> body = {{" nop", 7}, {" clrw", 8}};
  f.a.state.MacroDepth = 1;
  f.a.state.MacroLevels[1] = MacroLevel{&body, 0, 3, -1, nullptr, {}};
  f.a.state.LevelKinds.push_back(LevelKind::Macro);
  EXPECT_EQ(f.Next(), " nop");
  EXPECT_EQ(f.a.state.ListingLineNumber, 7);
  EXPECT_EQ(f.a.state.CurrentFileNumber, 3);
  EXPECT_EQ(f.Next(), " clrw");
  // One call finds the body used up, pops the macro and reads on from the file.
  EXPECT_EQ(f.Next(), "after");
  EXPECT_EQ(f.a.state.MacroDepth, 0);
  EXPECT_TRUE(f.a.state.LevelKinds.empty());
  EXPECT_TRUE(f.lines.empty());

  // An IF left open inside the body is unwound with Error[143].
  f.a.reader.StartPass();
  f.a.state.MacroDepth = 1;
  // Starting at 2, the size of the body, puts the level at its end at once.
  f.a.state.MacroLevels[1] = MacroLevel{&body, 2, 0, -1, nullptr, {}};
  f.a.state.LevelKinds = {LevelKind::Macro, LevelKind::If};
  f.a.state.IfDepth = 1;
  f.a.state.IfActive[1] = true;
  EXPECT_EQ(f.Next(), "after");
  EXPECT_EQ(f.lines.at(0), "Error[143]  : Illegal nesting (ENDM)");
  EXPECT_EQ(f.a.state.IfDepth, 0);
  EXPECT_TRUE(f.a.state.LevelKinds.empty());
}

TEST(AsmSourceReaderTest, WhileLevelsRunTheirBodyWhileTheConditionHolds) {
  ReaderFixture f;
  f.Load("");
  auto startLoop = [&](const std::string& condition, std::vector<std::string> body) {
    f.a.state.WhileDepth = 1;
    WhileLevel& w = f.a.state.WhileLevels[1];
    w = WhileLevel{};
    w.condition = condition;
    for (const std::string& line : body) w.body.push_back(RecordedLine{line});
    w.endwLine = RecordedLine{" endw"};
    w.whileLineNumber = 10;
    f.a.state.LevelKinds = {LevelKind::While};
  };
  startLoop("0", {" nop"});
  EXPECT_EQ(f.Next(), " endw");
  EXPECT_EQ(f.a.state.ListingLineNumber, 12);

  f.a.symbols.DefineSymbol("N", sym::kVariable, 2);
  startLoop("N > 0", {" a", " b"});
  std::vector<std::string> got;
  // N falls from 2 to 0, one per round: two rounds of two lines and then ENDW make five reads.
  for (int i = 0; i < 5; ++i) {
    got.push_back(f.Next());
    if (got.back() == " b") f.a.symbols.DefineSymbol("N", sym::kVariable, f.a.symbols.SymbolValue("N") - 1);
  }
  EXPECT_EQ(got, (std::vector<std::string>{" a", " b", " a", " b", " endw"}));

  startLoop("1", {" x"});
  int bodies = 0;
  while (f.Next() == " x") ++bodies;
  EXPECT_EQ(bodies, 256);
  EXPECT_EQ(f.lines.back(), "Error[140]  : WHILE must terminate within 256 iterations");

  // A condition that stays true over an empty body still ends within a single call, once the
  // iterations run out.
  startLoop("1", {});
  EXPECT_EQ(f.Next(), " endw");
}

}  // namespace
}  // namespace halvoren
