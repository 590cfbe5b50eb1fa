/*
 * Runs the whole assembler on short sources and checks the error file and the listing it leaves
 * behind. DirectiveRun writes the source to a temporary folder, runs it and reads both files back
 * into memory. Its body constructor puts a PROCESSOR line before the text and END after it, so the
 * first word placed lands at address 0. The include tests build an empty DirectiveRun instead,
 * because their extra files must exist before they call Run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::TempDir;

// Assembles T.ASM in a scratch folder; keeps the error-file lines without
// their file and line, and the listing.
struct DirectiveRun {
  TempDir dir;
  RecordingMessageBoxes boxes;
  // Run appends to this list without clearing it, so one object should serve for a single run.
  std::vector<std::string> errors;
  std::string listing;
  void Run(const std::string& text, const std::string& options = "/q") {
    RunAssembler("halvoren " + options + " " + dir.Write("T.ASM", text), "", boxes);
    if (auto lst = common::ReadFileBytes(dir.path / "T.LST")) listing = *lst;
    if (auto err = common::ReadFileBytes(dir.path / "T.ERR"))
      for (const auto& line : common::SplitLines(*err)) {
        // Keeps the text before the first blank and the text after the first " : ". A line such as
        // `Error[101] T.ASM 3 : ERROR: (x)` becomes `Error[101] ERROR: (x)`, which does not depend
        // on the temporary folder's path.
        const std::size_t colon = line.find(" : ");
        errors.push_back(line.substr(0, line.find(' ')) + " " + line.substr(colon + 3));
      }
  }
  DirectiveRun() = default;
  explicit DirectiveRun(const std::string& body, const std::string& options = "/q") {
    Run(" processor 16F877A\n" + body + " end\n", options);
  }
  bool Listed(const std::string& text) const { return listing.find(text) != std::string::npos; }
};

using Lines = std::vector<std::string>;

TEST(AsmListingDirectivesTest, ErrorlevelFiltersDiagnostics) {
  // 0xA0 lies outside bank 0 on this device, which is what triggers message 302.
  DirectiveRun shown(" movwf 0xA0\n");
  EXPECT_EQ(shown.errors,
            Lines{"Message[302] Register in operand not in bank 0.  Ensure that bank bits are correct."});
  DirectiveRun hidden(" errorlevel -302\n movwf 0xA0\n errorlevel +302\n movwf 0xA1\n");
  // The first MOVWF is silenced and the second, after the message is enabled again, is not. The
  // summary line has to count both.
  EXPECT_EQ(hidden.errors.size(), 1u);
  EXPECT_TRUE(hidden.Listed("Messages :     1 reported,     1 suppressed"));
  // Errors cannot be disabled and unknown numbers are refused, each with its own warning. Level 2
  // hides the bank message altogether, and `list w=-302` proves that the W option reaches the same
  // code as ERRORLEVEL.
  struct Case {
    std::string body;
    Lines errors;
  } cases[] = {
      {" errorlevel -113\n", {"Warning[222] Error messages cannot be disabled."}},
      {" errorlevel -999\n", {"Warning[221] Invalid message number (999)"}},
      {" errorlevel 3\n", {"Error[124] Illegal argument (expected 0, 1, 2, or +|-<message number>)"}},
      {" errorlevel 2\n movwf 0xA0\n", {}},
      {" errorlevel 1,\n", {"Warning[210] Extra \",\""}},
      {" list w=-302\n movwf 0xA0\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectiveRun(c.body).errors, c.errors) << c.body;
  DirectiveRun fixed(" errorlevel 0\n", "/q /w1");
  EXPECT_EQ(fixed.errors, Lines{"Message[308] Warning level superseded by command line value. (1)"});
}

TEST(AsmListingDirectivesTest, MessgAndErrorWriteTheirTexts) {
  DirectiveRun r(" messg \"hello\"\n error \"stop\"\n error 'x'\n");
  EXPECT_EQ(r.errors, (Lines{"Message[301] MESSAGE: (hello)", "Error[101] ERROR: (stop)", "Error[101] ERROR: (x)"}));
  // Only the two ERROR directives count here. The MESSG text is reported as a message.
  EXPECT_TRUE(r.Listed("Errors   :     2"));
}

TEST(AsmListingDirectivesTest, ListOptions) {
  // The texts pin down which form of the operand a message shows: `z=1` appears as written,
  // `mm=yes` with its value in upper case, and `c=300` as 44, its low eight bits. The two __IDLOCS
  // rows show that FREE stops the column 1 warning.
  struct Case {
    std::string body;
    Lines errors;
  } cases[] = {
      {" list n=5\n", {"Error[126] Argument out of range (5)"}},
      {" list n=300, c=80, b=4, r=dec, x=off, st=off, a=on, free, fixed, xref\n", {}},
      {" list z=1\n", {"Error[124] Illegal argument (z=1)"}},
      {" list foo\n", {"Error[124] Illegal argument (foo)"}},
      {" list mm=yes\n", {"Error[129] Expected (\"ON\" or \"OFF\", got \"YES\")"}},
      {" list c=300\n", {"Error[126] Argument out of range (44)"}},
      {" list b=\n", {"Error[128] Missing argument(s)"}},
      {" list wrap=1\n", {"Error[127] Too many arguments"}},
      {" list f=inhx9\n", {"Error[134] Illegal hex file format (INHX9)"}},
      {" nolist 1\n page 2\n", {"Warning[211] Extraneous arguments on the line.", "Warning[211] Extraneous arguments on the line."}},
      {"__idlocs 1\n", {"Warning[205] Found directive in column 1."}},
      {" list free\n__idlocs 1\n", {}},
      {" space -1\n", {"Error[126] Argument out of range (-1)"}},
      {" zudirect ab, \"text\"\n", {"Error[129] Expected (single character rather than ab)"}},
      {" zudirect , \"text\"\n", {"Error[129] Expected (single character)"}},
      {" zudirect a,\n", {"Error[129] Expected (string)"}},
      {" zudirect a, \"text\"\n", {}},
      {" list p=18F452\n", {"Warning[223] Redefining processor.", "Error[130] Processor type previously defined"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectiveRun(c.body).errors, c.errors) << c.body;

  // Radix R= stays after the line; N=300 keeps its low eight bits.
  DirectiveRun radix(" list r=dec, n=300\n movlw 10\n");
  // 0x30 is the MOVLW opcode and 0A is decimal 10. Had the radix gone back to hexadecimal after
  // the LIST line, the word would be 3010.
  EXPECT_TRUE(radix.Listed("0000   300A"));
  DirectiveRun format(" list f=inhx8m\n", "/q /ainhx32");
  EXPECT_EQ(format.errors, Lines{"Warning[217] Hex file format specified on command line."});
  DirectiveRun superseded(" list p=16F84A\n", "/q /p16F877A");
  ASSERT_EQ(superseded.errors.size(), 1u);
  // Looking backwards from position 0 makes this a starts-with test, so the rest of the warning
  // text is left open.
  EXPECT_EQ(superseded.errors[0].rfind("Warning[215]", 0), 0u);
  DirectiveRun macro(" expand\n", "/q /m+");
  EXPECT_EQ(macro.errors, Lines{"Message[309] Macro expansion superseded by command line."});
}

TEST(AsmListingDirectivesTest, SpaceStaysOnItsPage) {
  DirectiveRun r(" list n=20\n space 100\n nop\n");
  // The page holds the 6 header lines, PROCESSOR and LIST: 12 blank lines fill it.
  const std::size_t list = r.listing.find("list n=20\r\n");
  const std::size_t ff = r.listing.find('\f');
  ASSERT_NE(list, std::string::npos);
  ASSERT_NE(ff, std::string::npos);
  // The 11 skipped characters are `list n=20` and its line end. Everything from there to the form
  // feed must be blank lines, so SPACE stops at the page end although 100 were asked for, and its
  // own source line is not listed.
  EXPECT_EQ(r.listing.substr(list + 11, ff - list - 11), [] {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "\r\n";
    return s;
  }());
  DirectiveRun titled(" title 'First'\n subtitle \"Second\"\n page\n");
  // Title and subtitle stand on consecutive lines of the new page, without the quotes they were
  // written in.
  EXPECT_TRUE(titled.Listed("\r\nFirst\r\nSecond\r\n"));
}

TEST(AsmListingDirectivesTest, IncludeSearchesItsFolders) {
  DirectiveRun r;
  std::filesystem::create_directories(r.dir.path / "sub");
  r.dir.Write("part.inc", " movlw 1\n");
  r.dir.Write("sub/other.inc", " movlw 2\n");
  r.dir.Write("NOEXT.ASM", " movlw 3\n");
  std::string backslashed = (r.dir.path / "sub").string() + "\\other.inc";
  // Found beside the main source (not in the current folder), through a
  // path written with "\\", and with ".ASM" added (matched case-blind).
  r.Run(" processor 16F877A\n include \"part.inc\"\n include <" + backslashed +
        ">\n include noext\n include \"none.inc\"\n end\n");
  // The single error belongs to the file that does not exist, so the other three includes were
  // found. The words 3001 to 3003 then confirm that each was read in its place.
  EXPECT_EQ(r.errors, Lines{"Error[105] Cannot open file (Include File \"none.inc\" not found)"});
  EXPECT_TRUE(r.Listed("0000   3001"));
  EXPECT_TRUE(r.Listed("0001   3002"));
  EXPECT_TRUE(r.Listed("0002   3003"));

  // Builds a chain in which n1 includes n2 and so on down to n6. That is one level too many, and
  // it must give exactly one error.
  DirectiveRun deep;
  for (int i = 1; i <= 6; ++i)
    deep.dir.Write("n" + std::to_string(i) + ".inc", i < 6 ? " include n" + std::to_string(i + 1) + ".inc\n" : " nop\n");
  deep.Run(" processor 16F877A\n include n1.inc\n end\n");
  EXPECT_EQ(deep.errors, Lines{"Error[138] Include files nested too deep"});
}

}  // namespace
}  // namespace halvoren
