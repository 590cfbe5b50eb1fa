/*
 * Runs short texts through the reader as main source 0 and compares the statement, the listing
 * line and the line counts. Load writes the text to a temporary file, opens it and starts a pass,
 * so it must come before Next. Each Next reads one line, returns its statement and leaves the
 * listing line in list.
 */
#include "source_reader.h"

#include <gtest/gtest.h>

#include "test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;
using testing::TempDir;

struct ReaderFixture : AssemblerFixture {
  TempDir dir;
  std::string list, statement;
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

TEST(SourceReaderTest, LinesAreCutTabsExpandedAndLineEndsAccepted) {
  ReaderFixture f;
  f.Load(std::string(250, 'x') + "\r\na\tb\r12345678\tc\nlast");
  EXPECT_EQ(f.Next(), std::string(200, 'x'));
  EXPECT_EQ(f.Next(), "a       b");
  EXPECT_EQ(f.Next(), "12345678        c");
  EXPECT_EQ(f.a.state.ListingLineNumber, 3);
  EXPECT_EQ(f.Next(), "last");
  EXPECT_FALSE(f.a.state.SourceEnded);
  EXPECT_EQ(f.Next(), "");
  EXPECT_TRUE(f.a.state.SourceEnded);
  EXPECT_EQ(f.a.files.Find(0)->totalLines, 4);
}

TEST(SourceReaderTest, CommentsQuotesAndCaseFolding) {
  ReaderFixture f;
  f.a.state.CaseSensitive = false;
  f.Load(" movlw 'a' ; load\n dt \"a;b\", \"\\\";\" ;x\n   nop   \t  \n");
  EXPECT_EQ(f.Next(), " MOVLW 'a'");
  // The listing line is upper-cased as well, but keeps its comment, in the comment's own case.
  EXPECT_EQ(f.list, " MOVLW 'a' ; load");
  EXPECT_EQ(f.Next(), " DT \"a;b\", \"\\\";\"");
  EXPECT_EQ(f.Next(), "   NOP");
}

TEST(SourceReaderTest, TabSizeOption) {
  ReaderFixture f;
  f.a.state.TabSize = 4;
  // With stops every 4 columns, "ab" leaves two columns for the tab to fill.
  f.Load("ab\tc\n");
  EXPECT_EQ(f.Next(), "ab  c");
}

}  // namespace
}  // namespace halvoren
