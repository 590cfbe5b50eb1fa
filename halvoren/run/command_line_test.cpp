/*
 * Feeds command lines to an assembler and checks what parsing leaves behind: option values in the
 * state, file names derived from the source, and texts sent to the recording boxes. Every test
 * builds fresh fixtures, so no option, define or error carries over from one line to another.
 * Tests that depend on a real source write it to a temporary folder before parsing, since parsing
 * already opens it.
 */
#include <gtest/gtest.h>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::TempDir;

struct CommandFixture {
  RecordingMessageBoxes boxes;
  // Must stay declared after boxes: members are built in declaration order, and the assembler is
  // handed boxes while it is built.
  Assembler a{boxes};
  // A source can be handed over apart from the line; the empty default leaves it to be found in
  // the line itself.
  void Parse(const std::string& line, const std::string& source = "") { a.ParseCommandLine(line, source); }
};

TEST(AsmCommandLineTest, RefusedOptionsShowTheirText) {
  struct Case {
    const char* option;
    const char* box;
  };
  // A bad value after a known letter is quoted alone, as 3 for /w3 or 16F999 for /p16F999. The
  // other rows quote the whole option with the sign it was typed with, so /z and -z differ. In
  // /r=HEX the equals sign counts as part of the value.
  const Case cases[] = {
      {"/z", "Error in parameter \"/z\"."},       {"-z", "Error in parameter \"-z\"."},
      {"/w3", "Error in parameter \"3\"."},       {"/w1x", "Error in parameter \"1x\"."},
      {"/t0", "Error in parameter \"0\"."},       {"/dFOO=", "Error in parameter \"/dFOO=\"."},
      {"/r=HEX", "Error in parameter \"=HEX\"."}, {"/rBIN", "Error in parameter \"BIN\"."},
      {"/c*", "Error in parameter \"/c*\"."},     {"/e*", "Error in parameter \"/e*\"."},
      {"/aINHX99", "Error in parameter \"INHX99\"."}, {"/p16F999", "Error in parameter \"16F999\"."},
      {"/", "Error in parameter \"/\"."},
  };
  for (const auto& c : cases) {
    CommandFixture f;
    // The refused option stands first, so its box is errors[0] whatever the rest of the line adds.
    f.Parse(std::string("halvoren ") + c.option + " /e- /l- NOFILE.ASM");
    // An assertion, not an expectation: the next line indexes errors and must not run when it is
    // empty.
    ASSERT_FALSE(f.boxes.errors.empty()) << c.option;
    EXPECT_EQ(f.boxes.errors[0], c.box);
    EXPECT_TRUE(f.a.state.FatalStop) << c.option;
  }
}

TEST(AsmCommandLineTest, AcceptedOptionsSetTheState) {
  CommandFixture f;
  // ENV:ignored has no option sign and still draws no error. NOFILE.ASM is not created by this
  // test, and parsing reports nothing about that.
  f.Parse("halvoren /t8x /w=2 /rdec /m- /c- /dLOW_X=3 /dFLAG /aINHX8M /y+ /q ENV:ignored /e- /l- NOFILE.ASM");
  // The streamed text is evaluated only when the expectation fails, which is when errors has an
  // entry to read.
  EXPECT_TRUE(f.boxes.errors.empty()) << f.boxes.errors[0];
  EXPECT_FALSE(f.a.state.FatalStop);
  // The x after the digit is passed over here, while the same ending in /w1x is refused.
  EXPECT_EQ(f.a.state.TabSize, 8);
  EXPECT_EQ(f.a.state.InitialWarningLevel, 2);
  // The value and the mark that the command line gave it are separate fields; radix and macro
  // expansion are checked in the same pairs.
  EXPECT_TRUE(f.a.state.WarningLevelFromCommandLine);
  // The radix is held as a code, not as its base: DEC is 0.
  EXPECT_EQ(f.a.state.InitialRadix, 0);
  EXPECT_TRUE(f.a.state.RadixFromCommandLine);
  EXPECT_FALSE(f.a.state.MacroExpansion);
  EXPECT_TRUE(f.a.state.MacroExpansionFixed);
  EXPECT_FALSE(f.a.state.CaseSensitive);
  ASSERT_EQ(f.a.state.Defines.symbols.size(), 2u);
  EXPECT_EQ(f.a.state.Defines.symbols[0].name, "LOW_X");
  EXPECT_EQ(f.a.state.Defines.symbols[0].value, "3");
  EXPECT_EQ(f.a.state.Defines.symbols[1].name, "FLAG");
  // Without an equals sign the value is empty; with one and nothing after it, as in /dFOO=, the
  // option is refused.
  EXPECT_EQ(f.a.state.Defines.symbols[1].value, "");
  EXPECT_EQ(f.a.symbols.SymbolType("FLAG"), sym::kDefine);
  EXPECT_EQ(f.a.state.HexFormat, 2);
  EXPECT_EQ(f.a.state.Extended, ExtendedMode::On);
  EXPECT_TRUE(f.a.state.Quiet);
}

// Options take effect from left to right: low1 is stored before /c- and keeps its case, low2 comes
// after it and becomes LOW2. Only the name is changed; the value keeps its lower case and its
// quotes.
TEST(AsmCommandLineTest, CaseSwitchBeforeADefineUpperCasesIt) {
  CommandFixture f;
  f.Parse("halvoren /dlow1 /c- /dlow2=\"ab\" /e- /l- X.ASM");
  ASSERT_EQ(f.a.state.Defines.symbols.size(), 2u);
  EXPECT_EQ(f.a.state.Defines.symbols[0].name, "low1");
  EXPECT_EQ(f.a.state.Defines.symbols[1].name, "LOW2");
  EXPECT_EQ(f.a.state.Defines.symbols[1].value, "\"ab\"");
}

TEST(AsmCommandLineTest, TheTwoHundredAndFirstDefineStopsSilently) {
  CommandFixture f;
  // S0 to S199 are 200 distinct names, which exactly fill the table without stopping the run. The
  // next define is not stored and sets FatalStop with no box, so an empty error list alone does
  // not prove that the options were accepted.
  for (int i = 0; i < 200; ++i) f.a.ApplyOption("/dS" + std::to_string(i));
  EXPECT_FALSE(f.a.state.FatalStop);
  EXPECT_EQ(f.a.state.Defines.symbols.size(), 200u);
  f.a.ApplyOption("/dLAST");
  EXPECT_TRUE(f.a.state.FatalStop);
  EXPECT_EQ(f.a.state.Defines.symbols.size(), 200u);
  EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(AsmCommandLineTest, VeldranoLineNamesTheOutputsBesideTheSource) {
  TempDir dir;
  std::string src = dir.Write("TEST.ASM", " end\n");
  CommandFixture f;
  f.Parse("halvoren /e+ /l+ /x- /w0 /c+ /m+ /rhex /p16F84A /q " + src);
  EXPECT_TRUE(f.boxes.errors.empty());
  const std::string stem = (dir.path / "TEST").string();
  EXPECT_EQ(f.a.state.ErrorFileName, stem + ".ERR");
  EXPECT_EQ(f.a.state.ListFileName, stem + ".LST");
  // Kept without an extension because that depends on the hex format, such as .HEX, .ASC or the
  // pair .HXL and .HXH.
  EXPECT_EQ(f.a.state.HexBaseName, stem);
  EXPECT_EQ(f.a.state.XrefFileName, "");
  EXPECT_TRUE(f.a.state.ProcessorFromCommandLine);
  EXPECT_EQ(f.a.state.Defines.processor, "16F84A");
  EXPECT_EQ(static_cast<int>(f.a.state.CoreCode), 2);
  EXPECT_TRUE(f.a.state.Quiet);
  EXPECT_EQ(f.a.state.SourceName, src);
}

TEST(AsmCommandLineTest, FileOptionForms) {
  TempDir dir;
  std::string src = dir.Write("A.ASM", "");
  CommandFixture f;
  f.Parse("halvoren /e=" + (dir.path / "x.err").string() + " /e- /l- /x+ " + src);
  EXPECT_EQ(f.a.state.ErrorFileName, (dir.path / "x.err").string());
  // /x+ gives no name, so this one is built from the source's path, unlike the error file named in
  // full.
  EXPECT_EQ(f.a.state.XrefFileName, (dir.path / "A").string() + ".XRF");
  EXPECT_EQ(f.a.state.ListFileName, "");
  // The named error file is made although /e- follows.
  f.a.diag.CloseErrorFile();
  EXPECT_TRUE(f.a.outputs.Commit({}).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "x.err"));
}

TEST(AsmCommandLineTest, SourceNames) {
  TempDir dir;
  {
    // A name with two dots is opened as written; the outputs use the first dot.
    std::string src = dir.Write("a.b.asm", " end\n");
    CommandFixture f;
    f.Parse("halvoren /l- " + src);
    EXPECT_EQ(f.a.state.SourceName, src);
    EXPECT_EQ(f.a.state.ErrorFileName, (dir.path / "a").string() + ".ERR");
    // Parsing has already opened the source, as file 0.
    EXPECT_TRUE(f.a.files.Find(0)->open);
  }
  {
    // Quotes keep blanks inside one token; without them the second word is refused.
    std::string src = dir.Write("my prog.asm", "");
    CommandFixture f;
    f.Parse("halvoren /e- /l- \"" + src + "\"");
    EXPECT_TRUE(f.boxes.errors.empty());
    EXPECT_EQ(f.a.state.SourceName, src);
    CommandFixture g;
    // The first word, ending in "my", passes as the source and "prog.asm" is the one left over.
    // This needs a temporary folder whose own path has no blanks.
    g.Parse("halvoren /e- /l- " + src);
    ASSERT_FALSE(g.boxes.errors.empty());
    EXPECT_EQ(g.boxes.errors[0], "Error in parameter \"prog.asm\".");
  }
  {
    std::string lst = dir.Write("PROG.LST", "keep");
    CommandFixture f;
    // The file exists, so it is the .LST extension that gets it refused as a source.
    f.Parse("halvoren /q " + lst);
    ASSERT_EQ(f.boxes.errors.size(), 1u);
    EXPECT_EQ(f.boxes.errors[0], "Illegal source file name \"" + lst + "\".");
    EXPECT_TRUE(f.a.state.FatalStop);
  }
  {
    CommandFixture f;
    f.Parse("halvoren /q");
    // at() throws on an empty list, so a missing box fails the test instead of reading past the
    // end.
    EXPECT_EQ(f.boxes.errors.at(0), "Parameter Error.  No source file specified.");
  }
  {
    CommandFixture f;
    // 63 characters, one more than the limit, given as the separate source and not in the line.
    f.Parse("ignored /q", std::string(63, 'a'));
    EXPECT_TRUE(f.a.exitNow);
    EXPECT_EQ(f.boxes.errors.at(0), "Source file path may not exceed 62 characters");
  }
  {
    // A name without extension gets ".ASM".
    std::string src = dir.Write("NOEXT.ASM", "");
    CommandFixture f;
    f.Parse("halvoren /e- /l- " + (dir.path / "NOEXT").string());
    EXPECT_EQ(f.a.state.SourceName, src);
  }
}

TEST(AsmCommandLineTest, ExtendedModeBoxes) {
  CommandFixture f;
  f.Parse("halvoren /y+ /y- /e- /l- X.ASM");
  EXPECT_EQ(f.boxes.warnings.at(0), "Warning: extended mode is not in effect -- previous setting overriden");
  CommandFixture g;
  // The device is named before /y+, so the mode is refused against it and stays NotRequested, and
  // the run stops. Giving /y twice, as above, is only a warning.
  g.Parse("halvoren /p16F84A /y+ /e- /l- X.ASM");
  EXPECT_EQ(g.boxes.errors.at(0), "Error: extended mode not available for this device");
  EXPECT_EQ(g.a.state.Extended, ExtendedMode::NotRequested);
  EXPECT_TRUE(g.a.state.FatalStop);
}

}  // namespace
}  // namespace halvoren
