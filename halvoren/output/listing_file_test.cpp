/*
 * Runs the whole assembler on small sources in a temporary directory and compares the listing it
 * leaves with exact text. ListingRun does the run and keeps the result both raw, for form feeds
 * and line ends, and split into lines. The cases cover columns, wrapping, paging, macro lines, the
 * memory map, the closing counts and a listing that cannot be created.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::TempDir;

// Assembles one source and reads back its listing.
struct ListingRun {
  TempDir dir;
  RecordingMessageBoxes boxes;
  std::string raw;
  std::vector<std::string> lines;
  // A fixed clock makes the header's date and time predictable. If no listing appears, raw and
  // lines stay empty, so tests assert a size or index before they read a line.
  explicit ListingRun(const std::string& text, const std::string& options = "/q") {
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // the listing's date
    const std::string src = dir.Write("L.ASM", text);
    RunAssembler("halvoren " + options + " " + src, "", boxes);
    if (auto bytes = common::ReadFileBytes(dir.path / "L.LST")) {
      raw = *bytes;
      lines = common::SplitLines(raw);
    }
  }
  // Compares whole lines, trailing blanks included.
  bool HasLine(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  // Returns lines.size() when nothing matches, which the ASSERT_LT checks and the hidden-line
  // check rely on.
  std::size_t IndexOf(const std::string& prefix) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return i;
    return lines.size();
  }
};

std::string Nops(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " nop\n";
  return s;
}

TEST(AsmListingFileTest, SummaryLinesAndMemoryUseAreExact) {
  ListingRun r(" processor 16F877A\n" + Nops(42) + " end\n");
  ASSERT_FALSE(r.lines.empty());
  // The file name is right-aligned in 32 columns, hence the long gap before L.ASM.
  EXPECT_EQ(r.lines[0], "Zelko 5.14                             L.ASM   11-14-2023  22:13:20         PAGE  1");
  // Index 3 follows the header line and the empty title and subtitle.
  EXPECT_EQ(r.lines[3], "LOC  OBJECT CODE     LINE SOURCE TEXT");
  EXPECT_TRUE(r.HasLine("0000   0000           00002  nop"));
  EXPECT_TRUE(r.HasLine("Program Memory Words Used:    42"));
  // The processor has 8192 words, and 42 are used.
  EXPECT_TRUE(r.HasLine("Program Memory Words Free:  8150"));
  const std::size_t e = r.IndexOf("Errors   :");
  ASSERT_LT(e + 2, r.lines.size());
  EXPECT_EQ(r.lines[e], "Errors   :     0");
  EXPECT_EQ(r.lines[e + 1], "Warnings :     0 reported,     0 suppressed");
  EXPECT_EQ(r.lines[e + 2], "Messages :     0 reported,     0 suppressed");
  ASSERT_GE(r.raw.size(), 3u);
  // The last count is followed by a blank line and then the form feed that ends the listing.
  EXPECT_EQ(r.raw.substr(r.raw.size() - 3), "\r\n\f");
  // 42 words fill two groups of 16 and ten places of the third.
  EXPECT_TRUE(r.HasLine("0000 : XXXXXXXXXXXXXXXX XXXXXXXXXXXXXXXX XXXXXXXXXX------ ----------------"));
}

TEST(AsmListingFileTest, MemoryMapShowsEveryRange) {
  ListingRun r(" processor 18F452\n config WDT=OFF\n nop\n end\n");
  const std::size_t map = r.IndexOf("MEMORY USAGE MAP");
  ASSERT_LT(map + 4, r.lines.size());
  // The title is written within the page here, so one blank line separates it from the first map
  // line.
  EXPECT_EQ(r.lines[map + 2], "0000 : XX-------------- ---------------- ---------------- ----------------");
  // The configuration bytes form a second range whose line also starts at offset 0000. They show
  // as used but are not in the count of 2 below.
  EXPECT_EQ(r.lines[map + 3], "0000 : -XXX-XX-XXXXXX-- ---------------- ---------------- ----------------");
  EXPECT_TRUE(r.HasLine("300001 27 0F 0E 01 85 00002  config WDT=OFF"));
  EXPECT_TRUE(r.HasLine("Program Memory Bytes Used:     2"));
  EXPECT_TRUE(r.HasLine("Program Memory Bytes Free: 32766"));
}

// Each row gives the expected field and the rest of the listed line, so a directive that places
// nothing must show 22 blanks.
TEST(AsmListingFileTest, DirectivesThatPlaceNothingLeaveTheLocationEmpty) {
  struct Row {
    const char* source;
    std::string field;  // location and object code, before the padding to 22 columns
    const char* rest;   // line number and source text
  };
  // The __config pair shows a held byte: the odd address lists nothing, and the even one then
  // lists both as 22FF at 300000. The same source serves two rows, one for each line.
  const Row rows[] = {
      {" processor 16F84A\n org 5\n pagesel 0x10\n", "", "00003  pagesel 0x10"},
      {" processor 16F84A\n org 5\n bankisel 0x10\n", "", "00003  bankisel 0x10"},
      {" processor 16F84A\n org 5\n zudirect a, \"note\"\n", "", "00003  zudirect a, \"note\""},
      {" processor 18F452\n __config 0x300001, 0x22\n __config 0x300000, 0xFF\n", "", "00002  __config 0x300001, 0x22"},
      {" processor 18F452\n __config 0x300001, 0x22\n __config 0x300000, 0xFF\n", "300000 22FF ",
       "00003  __config 0x300000, 0xFF"},
      {" processor 18F452\n config WDT=OFF\n config LVP=OFF\n", "", "00003  config LVP=OFF"},
      // what places something, and ORG, still show the address
      {" processor 16F877A\n org 5\n pagesel 0x810\n", "0005   158A 120A ", "00003  pagesel 0x810"},
      {" processor 16F84A\n org 5\n", "0005   ", "00002  org 5"},
  };
  for (const Row& row : rows) {
    ListingRun r(std::string(row.source) + " end\n");
    // Fields must not exceed 22 characters, or the padding length would wrap around; the longest
    // here has 17.
    const std::string listed = row.field + std::string(22 - row.field.size(), ' ') + row.rest;
    EXPECT_TRUE(r.HasLine(listed)) << row.source << "wanted: " << listed << "\n" << r.raw;
  }
}

TEST(AsmListingFileTest, ObjectCodeContinuesThreeWordsPerLine) {
  ListingRun r(" processor 16F877A\n dw 1,2,3,4,5,6,7\n end\n");
  const std::size_t i = r.IndexOf("0000   0001");
  ASSERT_LT(i + 2, r.lines.size());
  // Three words fit beside the source text; the other four continue three to a line, indented by
  // seven columns.
  EXPECT_EQ(r.lines[i], "0000   0001 0002 0003 00002  dw 1,2,3,4,5,6,7");
  EXPECT_EQ(r.lines[i + 1], "       0004 0005 0006 ");
  EXPECT_EQ(r.lines[i + 2], "       0007 ");
  // QOR18 locations take six digits and a blank.
  ListingRun q(" processor 18F452\n org 0x10\n nop\n end\n");
  EXPECT_TRUE(q.HasLine("000010 0000           00003  nop"));
}

TEST(AsmListingFileTest, MacroExpansionFollowsExpandAndNoexpand) {
  const std::string macro = " processor 16F877A\ntwo macro\n nop\n nop\n endm\n";
  ListingRun on(macro + " two\n end\n");
  // The call line is numbered but has no field, since the code belongs to the expanded lines.
  EXPECT_TRUE(on.HasLine("                      00006  two"));
  EXPECT_TRUE(on.HasLine("0000   0000               M  nop"));
  ListingRun off(macro + " noexpand\n two\n expand\n two\n end\n");
  EXPECT_TRUE(off.HasLine("                      00007  two"));
  // The hidden first expansion still fills words 0 and 1, so the second starts at 0002; the
  // address tells which of them was listed.
  EXPECT_FALSE(off.HasLine("0000   0000               M  nop"));
  EXPECT_TRUE(off.HasLine("0002   0000               M  nop"));
  // With /m- on the command line, the expand directive does not bring the macro lines back.
  ListingRun fixed(macro + " expand\n two\n end\n", "/q /m-");
  EXPECT_FALSE(fixed.HasLine("0000   0000               M  nop"));
}

TEST(AsmListingFileTest, LongLinesWrapOrAreCut) {
  const std::string comment(150, 'c');
  ListingRun wrap(" processor 16F877A\n nop ;" + comment + "\n end\n");
  const std::size_t i = wrap.IndexOf("0000   0000");
  ASSERT_LT(i + 1, wrap.lines.size());
  EXPECT_EQ(wrap.lines[i].size(), 132u);
  // 28 columns before the source text, 6 for " nop ;" and 150 of comment make 184, so 52
  // characters are left after the first 132.
  EXPECT_EQ(wrap.lines[i + 1], std::string(28, ' ') + std::string(28 + 6 + 150 - 132, 'c'));
  ListingRun cut(" processor 16F877A\n list nowrap\n nop ;" + comment + "\n end\n");
  const std::size_t j = cut.IndexOf("0000   0000");
  ASSERT_LT(j + 1, cut.lines.size());
  EXPECT_EQ(cut.lines[j].size(), 132u);
  // The next line is already the end statement: 28 columns and its own leading blank put it at 29.
  EXPECT_EQ(cut.lines[j + 1].find("end"), 29u);
  // The narrowest width leaves no room to continue: the line is cut, the run ends.
  ListingRun narrow(" processor 16F877A\n list c=28\n nop ;" + comment + "\n end\n");
  const std::size_t k = narrow.IndexOf("0000   0000");
  ASSERT_LT(k + 1, narrow.lines.size());
  EXPECT_EQ(narrow.lines[k].size(), 28u);
  EXPECT_EQ(narrow.lines[k + 1].rfind("    ", 0), 0u);
}

TEST(AsmListingFileTest, PagingHeadersNolistAndPageLengthZero) {
  // 123 source lines at 53 to a page, after the six header lines, reach a third page.
  ListingRun paged(" processor 16F877A\n title \"My title\"\n" + Nops(120) + " end\n");
  EXPECT_TRUE(paged.HasLine("My title"));
  EXPECT_NE(paged.raw.find("\fZelko 5.14"), std::string::npos);
  EXPECT_NE(paged.raw.find("PAGE  3"), std::string::npos);
  // With no page length the source lines run on without headers; only the
  // symbol table, which always begins a new page, gets one.
  ListingRun flat(" processor 16F877A\n list n=0\n" + Nops(120) + " end\n");
  const std::size_t firstHeader = flat.raw.find("\fZelko");
  // The first page has no form feed, so this finds the second header, which must come after the
  // last source line.
  EXPECT_GT(firstHeader, flat.raw.find(" end"));
  EXPECT_EQ(flat.raw.find("\fZelko", firstHeader + 1), std::string::npos);
  ListingRun hidden(" processor 16F877A\n nolist\n nop\n movlw 0x123\n list\n end\n");
  EXPECT_EQ(hidden.IndexOf("0000   0000"), hidden.lines.size());
  // Diagnostics are listed even while NOLIST hides the source line that caused them.
  EXPECT_NE(hidden.IndexOf("Warning[202]"), hidden.lines.size());
  // Hidden lines still count, so end keeps number 6.
  EXPECT_TRUE(hidden.HasLine("                      00006  end"));
}

TEST(AsmListingFileTest, UnwritableListingStopsTheRun) {
  TempDir dir;
  RecordingMessageBoxes boxes;
  const std::string src = dir.Write("L.ASM", " processor 16F877A\n end\n");
  // The parent directory is not created, so opening the listing fails.
  const std::string bad = (dir.path / "missing" / "X.LST").string();
  RunResult r = RunAssembler("halvoren /q /l=" + bad + " " + src, "", boxes);
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_FALSE(boxes.errors.empty());
  EXPECT_EQ(boxes.errors[0], "Couldn't open list file \"" + bad + "\".");
  auto err = common::ReadFileBytes(dir.path / "L.ERR");
  ASSERT_TRUE(err.has_value());
  // The message must reach the error file even though the listing is opened before the first pass,
  // when reports would be muted.
  EXPECT_NE(err->find("Error[105]"), std::string::npos);
  EXPECT_NE(err->find("Cannot open file (listing file \"" + bad + "\")"), std::string::npos);
}

}  // namespace
}  // namespace halvoren
