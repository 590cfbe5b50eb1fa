// The tool chain's plain parts: output names, listing and error-file readers,
// the build summary's cells and colours, the programmer command line, the
// cleaning of the programmer's output and the line numbers of the output lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "common/scratch_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/toolchain/asm_includes.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/toolchain/build_summary.h"
#include "veldrano/toolchain/error_file_reader.h"
#include "veldrano/toolchain/listing_reader.h"
#include "veldrano/toolchain/output_cleaner.h"
#include "veldrano/toolchain/output_line_number.h"
#include "veldrano/toolchain/programmer_command.h"
#include "veldrano/toolchain/register_block_reader.h"

namespace veldrano::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VELDRANO_SOURCE_DIR) / "veldrano/toolchain/testdata";

fs::path Scratch(const std::string& name) { return common::testing::ScratchFolder("toolchain_" + name); }

// A grid in memory that keeps texts and looks in separate maps, so a test can compare all written
// cells at once. ClearCells drops the texts and leaves the looks. Cell searches with find because
// operator[] would add an empty entry and spoil such a comparison; a cell that was not written
// therefore reads the same as one written empty.
struct MemoryGrid final : SummaryGrid {
  void ClearCells() override { cells.clear(); }
  void SetCell(int row, int column, const std::string& text) override { cells[{row, column}] = text; }
  std::string Cell(int row, int column) const override {
    const auto at = cells.find({row, column});
    return at == cells.end() ? "" : at->second;
  }
  void SetCellLook(int row, int column, uint32_t color, bool bold) override { looks[{row, column}] = {color, bold}; }
  std::map<std::pair<int, int>, std::string> cells;
  std::map<std::pair<int, int>, std::pair<uint32_t, bool>> looks;
};

// Just the last extension of the file name is exchanged, so the folder x.MPT keeps its name. A
// source already called demo.asm gives no path at all, although its case differs from ".ASM": on a
// file system that ignores case the output would land on the source.
TEST(AssemblerOutputs, AsmBesideTheSourceNeverReplacesIt) {
  EXPECT_EQ(AsmPathOfSource("/p/demo.mpt"), fs::path("/p/demo.ASM"));
  EXPECT_EQ(AsmPathOfSource("/p/x.MPT/demo.Mpt"), fs::path("/p/x.MPT/demo.ASM"));
  EXPECT_EQ(AsmPathOfSource("/p/demo"), fs::path("/p/demo.ASM"));
  EXPECT_EQ(AsmPathOfSource("/p/demo.asm"), std::nullopt);
  EXPECT_EQ(AsmPathOfSource(""), std::nullopt);
}

// The cut is at the first dot of the file name, not of the path: my.prog.ASM gives my.ERR while
// the folder p.q stays whole. With an empty file name the argument list ends at "/q" instead of
// carrying an empty last argument.
TEST(AssemblerOutputs, OutputsAreNamedUpToTheFirstDot) {
  EXPECT_EQ(AssemblerOutputPath("/p/demo.ASM", ".LST"), fs::path("/p/demo.LST"));
  EXPECT_EQ(AssemblerOutputPath("/p.q/my.prog.ASM", ".ERR"), fs::path("/p.q/my.ERR"));
  const std::vector<std::string> expected = {"/e+", "/l+", "/x-", "/w0", "/c+", "/m+", "/rhex", "/p16f84a", "/q",
                                             "DEMO.ASM"};
  EXPECT_EQ(AssemblerArguments("16f84a", "DEMO.ASM"), expected);
  EXPECT_EQ(AssemblerArguments("16f84a", "").back(), "/q");
}

// The figures stay text as the listing spells them, down to the run of blanks inside "2 reported,
// 0 suppressed". The summary grid shows these strings unchanged.
TEST(ListingReader, TakesTheSummaryLinesOfTheListing) {
  const ListingSummary s = ReadListingFile(kFixtures / "DEMO.LST");
  EXPECT_EQ(s.programUsed, "120");
  EXPECT_EQ(s.programFree, "1928");
  EXPECT_EQ(s.warnings, "2 reported,     0 suppressed");
  EXPECT_EQ(s.messages, "0 reported,     2 suppressed");
}

// The second "used" line differs in case and still replaces the first one's 10. An indented
// "Warnings" line does not count, nor does a line that merely starts with the word "Messages". A
// listing that cannot be read gives the same "0" defaults as one without summary lines.
TEST(ListingReader, LaterLinesWinAndMissingOnesStayZero) {
  const ListingSummary s = ReadListingSummary({"Program Memory Bytes Used:  10", "program memory bytes used 44",
                                               "  Warnings : 1", "Messages in a comment: 7"});
  EXPECT_EQ(s.programUsed, "program memory bytes used 44");  // no ":": the whole line
  EXPECT_EQ(s.programFree, "0");
  EXPECT_EQ(s.warnings, "0");  // not at the start of the line
  EXPECT_EQ(s.messages, "0");
  EXPECT_EQ(ReadListingFile(kFixtures / "MISSING.LST").programUsed, "0");
}

TEST(ErrorFileReader, CountsOnlyLinesThatBeginWithError) {
  for (const char* name : {"DEMO.ERR", "ERRORPATH.ERR"}) {
    const auto contents = ReadErrorFile(kFixtures / name);
    ASSERT_TRUE(contents) << name;
    // A fatal check, because the next line indexes lines[1].
    ASSERT_EQ(contents->lines.size(), 3u) << name;
    EXPECT_EQ(contents->lines[1].rfind("Warning[205]", 0), 0u);
    EXPECT_EQ(contents->errorCount, 1) << name;
  }
  EXPECT_FALSE(ReadErrorFile(kFixtures / "MISSING.ERR"));
}

// Gives each test a fresh model whose figures the expectations are worked out from: 68 - 5 leaves
// 63 bytes free, and 5 of 68 is 7.35, shown as 7 percent. The compiler's 1 error and 3 messages
// appear as 0 and 2, since one line of each count is the total line. Lines sent to the output list
// through addLine are gathered in assemblerLines.
class BuildSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.ProjectPath = "/p/DEMO.MPT";
    model.device.DataMemoryTotal = 68;
    model.device.ProgramMemoryBytes = 2048;
    model.compiler.DataMemoryUsed = 5;
    model.compiler.ErrorCount = 1;
    model.compiler.MessageCount = 3;
  }
  // A project folder with DEMO.ASM, the fixture listing and error file, and
  // (withImage) the image.
  fs::path ProjectWithOutputs(const std::string& name, bool withImage = true) {
    const fs::path folder = Scratch(name);
    std::ofstream(folder / "DEMO.ASM") << "\tend\r\n";
    // Called without options, copy_file throws when the target exists, so the folder must not
    // already hold these files. The tests each pass a name of their own.
    fs::copy_file(kFixtures / "DEMO.LST", folder / "DEMO.LST");
    fs::copy_file(kFixtures / "DEMO.ERR", folder / "DEMO.ERR");
    if (withImage) fs::copy_file(kFixtures / "RUN.HEX", folder / "DEMO.HEX");
    return folder / "DEMO.ASM";
  }
  ProjectModel model;
  MemoryGrid grid;
  std::vector<std::string> assemblerLines;
  std::function<void(const std::string&)> addLine = [this](const std::string& l) { assemblerLines.push_back(l); };
};

TEST_F(BuildSummaryTest, FillsTheGridFromTheModelAndTheAssemblerFiles) {
  // The expected map has no entry for this cell, so the comparison of the whole map proves that
  // loading clears the grid first.
  grid.SetCell(2, 8, "stale");
  // DEMO.ASM holds just an "end" line and no CBLOCK, so data memory stays at the model's 5. Row 1
  // takes its error count from DEMO.ERR and its messages and warnings from the listing; row 2
  // takes its counts from the model. Program memory is 120 of 2048, or 5.86, shown as 6 percent.
  LoadBuildSummary(model, ProjectWithOutputs("fill"), grid, addLine);
  const std::map<std::pair<int, int>, std::string> expected = {
      {{0, 0}, "Memory"}, {{0, 1}, "Free"}, {{0, 2}, "Used"}, {{0, 3}, "%"}, {{0, 4}, "Compiler"},
      {{0, 5}, "Errors"}, {{0, 6}, "Messages"}, {{0, 7}, "Warnings"}, {{0, 8}, "Status"},
      {{1, 0}, "Data Memory    Byte"}, {{2, 0}, "Program Memory Byte"},
      {{1, 1}, "63"}, {{2, 1}, "2048"}, {{1, 2}, "5"}, {{2, 2}, "120"}, {{1, 3}, "7"}, {{2, 3}, "6"},
      {{1, 4}, "Zelko"}, {{2, 4}, "Veldrano"}, {{1, 5}, "1"}, {{2, 5}, "0"},
      {{1, 6}, "0 reported,     2 suppressed"}, {{2, 6}, "2"},
      {{1, 7}, "2 reported,     0 suppressed"}, {{2, 7}, "0"}};
  EXPECT_EQ(grid.cells, expected);
  ASSERT_EQ(assemblerLines.size(), 3u);
  EXPECT_EQ(assemblerLines[0].rfind("Error[113]", 0), 0u);

  // The colour follows the number a cell's text begins with: "0 reported,     2 suppressed" counts
  // as none, whereas "2 reported,     0 suppressed" gets the warning colour and bold.
  ColourCountCells(grid);
  using Look = std::pair<uint32_t, bool>;
  EXPECT_EQ(grid.looks[std::make_pair(1, 5)], Look(kErrorCountColor, true));
  EXPECT_EQ(grid.looks[std::make_pair(2, 5)], Look(kNoCountColor, false));
  EXPECT_EQ(grid.looks[std::make_pair(2, 6)], Look(kMessageCountColor, true));
  EXPECT_EQ(grid.looks[std::make_pair(1, 6)], Look(kNoCountColor, false));  // 0 reported, 2 suppressed
  EXPECT_EQ(grid.looks[std::make_pair(1, 7)], Look(kWarningCountColor, true));
  EXPECT_EQ(grid.looks[std::make_pair(2, 7)], Look(kNoCountColor, false));
}

// An assembly that made no image: the program row's Used and % stay empty,
// the rest is read as after any assembly.
TEST_F(BuildSummaryTest, WithoutAnImageTheProgramRowShowsNoSize) {
  // The listing in this folder still reports 120 bytes used; the missing DEMO.HEX alone empties
  // the two cells.
  LoadBuildSummary(model, ProjectWithOutputs("no_image", false), grid, addLine);
  EXPECT_EQ(grid.Cell(2, 2), "");
  EXPECT_EQ(grid.Cell(2, 3), "");
  EXPECT_EQ(grid.Cell(2, 1), "2048");
  EXPECT_EQ(grid.Cell(1, 2), "5");
  EXPECT_EQ(grid.Cell(1, 5), "1");
  EXPECT_EQ(grid.Cell(1, 7), "2 reported,     0 suppressed");
  EXPECT_EQ(assemblerLines.size(), 3u);
}

// A long error file: the list takes its first lines and a line that tells
// how many more there are; every error counts, line ends of any kind.
TEST_F(BuildSummaryTest, LongErrorFileListsItsFirstLinesAndCountsEveryError) {
  const fs::path asmPath = ProjectWithOutputs("long_errors");
  {
    std::ofstream err(asmPath.parent_path() / "DEMO.ERR", std::ios::binary);
    // Even turns write an error and odd ones a warning, 1250 of each, and the line after the loop
    // makes 1251 errors in 2501 lines. Binary mode keeps the mixed line ends as written.
    for (int i = 0; i < 2500; ++i) err << (i % 2 ? "Warning[205] x\n" : "Error[113] x\r\n");
    err << "Error[113] last, no line end";
  }
  LoadBuildSummary(model, asmPath, grid, addLine);
  // The closing line follows the listed ones, hence the + 1. Its 1501 is what remains of 2501
  // after the first 1000.
  ASSERT_EQ(assemblerLines.size(), kListedErrorLines + 1);
  EXPECT_EQ(assemblerLines[0], "Error[113] x");
  EXPECT_EQ(assemblerLines[1], "Warning[205] x");
  EXPECT_EQ(assemblerLines.back(), "... 1501 more lines in DEMO.ERR");
  EXPECT_EQ(grid.Cell(1, 5), "1251");

  // Read directly, the file still gives all 2501 lines, so the shortening applies to the output
  // list and not to the reader's result.
  const auto contents = ReadErrorFile(asmPath.parent_path() / "DEMO.ERR");
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->lines.size(), 2501u);
  EXPECT_EQ(contents->lineCount, 2501u);
  EXPECT_EQ(contents->lines.back(), "Error[113] last, no line end");
}

// The .ASM of a build that did not finish goes; a link under its name is
// no file the build wrote, and stays with what it points at.
TEST(GeneratedProgram, RemovedWhenARegularFileOnly) {
  const fs::path folder = Scratch("generated_program");
  std::ofstream(folder / "A.ASM") << "; old\r\n";
  EXPECT_TRUE(RemoveGeneratedProgram(folder / "A.ASM"));
  EXPECT_FALSE(fs::exists(folder / "A.ASM"));
  // True means that no file is left under the name, so a missing file counts as success.
  EXPECT_TRUE(RemoveGeneratedProgram(folder / "A.ASM"));  // nothing there

  std::ofstream(folder / "target.txt") << "mine";
  fs::create_symlink(folder / "target.txt", folder / "B.ASM");
  EXPECT_FALSE(RemoveGeneratedProgram(folder / "B.ASM"));
  // is_symlink looks at the link itself, while exists would follow it to the target; the two
  // checks together show that neither was touched.
  EXPECT_TRUE(fs::is_symlink(folder / "B.ASM"));
  EXPECT_TRUE(fs::exists(folder / "target.txt"));
}

// The data memory a program's register block reserves: the generated form
// (".n" counts, one name a line, comments), the assembler's other forms, and
// programs whose figure cannot be told.
TEST(RegisterBlockReader, SumsTheCountsOfEveryBlock) {
  // The first block gives 1 + 10 and the second 6, which makes 17. x:.5 before the blocks and y:.7
  // between them do not count, and the second ENDC changes nothing. Directives are recognised in
  // either case, with or without a leading blank.
  const std::vector<std::string> generated = {
      "x:.5", " CBLOCK        0X20", "WREG1:.1\t\t; 70", "T:.10\t\t; 71", " ENDC", "y:.7",
      " cblock 0xA0", "NUMS:.6  ; A0", "endc", "  ENDC  ; again"};
  EXPECT_EQ(ReservedDataBytes(generated), 17);
  // Each line stands alone in a block. "a, b:.2 ,c" gives 1 + 2 + 1, and the count after the ";"
  // is comment. An empty line gives 0 because the block itself was seen; a count that cannot be
  // read voids the whole figure instead of being skipped.
  const struct {
    const char* line;
    std::optional<int32_t> bytes;
  } cases[] = {
      {"a:0A", 10},     {"a:0x2", 2},        {"a", 1},  {"a, b:.2 ,c", 4}, {"a:.2 ; b:.9", 2},
      {"", 0},          {"a:zz", std::nullopt}, {"a:.", std::nullopt}, {"a:-1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReservedDataBytes({" CBLOCK 0x20", c.line, " ENDC"}), c.bytes) << c.line;
  }
  EXPECT_EQ(ReservedDataBytes({"x:.5", "\tend"}), std::nullopt) << "no register block";
  EXPECT_EQ(ReadReservedDataBytes(Scratch("no_program") / "MISSING.ASM"), std::nullopt);
}

// With the build's program on disk, data memory is the program's own: the
// model's count takes it, and Free and % follow.
TEST_F(BuildSummaryTest, DataMemoryComesFromTheProgramsRegisterBlock) {
  const fs::path asmPath = ProjectWithOutputs("register_block");
  // Opening the file again replaces the "end" program of the fixture. The block reserves 10 + 1 =
  // 11 bytes, so 68 - 11 = 57 are free and 11 of 68 is 16.2, shown as 16 percent.
  std::ofstream(asmPath, std::ios::binary) << " CBLOCK 0x0C\r\nn:.10\r\nWREG1:.1\r\n ENDC\r\n\tend\r\n";
  LoadBuildSummary(model, asmPath, grid, addLine);
  EXPECT_EQ(model.compiler.DataMemoryUsed, 11);
  EXPECT_EQ(grid.Cell(1, 1), "57");
  EXPECT_EQ(grid.Cell(1, 2), "11");
  EXPECT_EQ(grid.Cell(1, 3), "16");
  EXPECT_EQ(grid.Cell(2, 2), "120");
}

// Two separate conditions stop the reading: first the project path is empty while all files exist,
// then the path is back but the .ASM is gone while listing, error file and image remain. Both
// times the assembler's figures show "0", unlike the empty cells of an assembly without an image.
TEST_F(BuildSummaryTest, ReadsNoFileWithoutAProjectOrItsAsm) {
  const fs::path asmPath = ProjectWithOutputs("noproject");
  model.ProjectPath.clear();
  LoadBuildSummary(model, asmPath, grid, addLine);
  EXPECT_TRUE(assemblerLines.empty());
  EXPECT_EQ(grid.Cell(2, 2), "0");
  EXPECT_EQ(grid.Cell(2, 3), "0");
  EXPECT_EQ(grid.Cell(1, 5), "0");

  model.ProjectPath = "/p/DEMO.MPT";
  fs::remove(asmPath);
  LoadBuildSummary(model, asmPath, grid, addLine);
  EXPECT_TRUE(assemblerLines.empty());
  EXPECT_EQ(grid.Cell(1, 7), "0");
}

// The model's count includes the line with the total, so 3 is shown as 2. The subtraction stops at
// zero: a count of 0 shows "0" and not "-1". The empty .ASM path keeps files out of this test.
TEST_F(BuildSummaryTest, CompilerCountsLeaveOutTheTotalLines) {
  for (const auto& [count, shown] : std::vector<std::pair<int, std::string>>{{0, "0"}, {1, "0"}, {3, "2"}}) {
    model.compiler.ErrorCount = count;
    LoadBuildSummary(model, "", grid, addLine);
    EXPECT_EQ(grid.Cell(2, 5), shown) << count;
  }
}

// Halves go to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. A total of 0 gives 0
// percent instead of a division by zero, but Free is the plain difference and goes below zero: 0 -
// 5 is shown as "-5".
TEST_F(BuildSummaryTest, PercentagesRoundHalvesToEven) {
  EXPECT_EQ(Percentage(12.5, 100), 12);
  EXPECT_EQ(Percentage(13.5, 100), 14);
  EXPECT_EQ(Percentage(120, 2048), 6);
  EXPECT_EQ(Percentage(3, 0), 0);
  model.device.DataMemoryTotal = 0;
  LoadBuildSummary(model, "", grid, addLine);
  EXPECT_EQ(grid.Cell(1, 3), "0");
  EXPECT_EQ(grid.Cell(1, 1), "-5");
}

TEST_F(BuildSummaryTest, DynamicRefreshWritesTheModelsCellsOnly) {
  model.DeviceName = "16f84a";
  model.OscillatorHz = "4000000";
  // The last assembly's figures: a program of 120 words, one error.
  const std::map<std::pair<int, int>, std::string> assembly = {
      {{2, 2}, "120"}, {{2, 3}, "6"}, {{1, 5}, "1"}, {{1, 6}, "3"}, {{1, 7}, "2"}};
  // The figures go straight into the grid, without a load, so a refresh that wrote or cleared one
  // of these cells would show in the loop below.
  for (const auto& [cell, text] : assembly) grid.SetCell(cell.first, cell.second, text);
  // Date and time are passed in as text, which keeps the status cell's expected string fixed. The
  // refresh fills that cell, the data memory percentage and the model's own counts.
  RefreshBuildSummary(model, grid, "11/14/23", "10:13:20 PM");
  EXPECT_EQ(grid.Cell(1, 8), "Qor16f84a OSC=4MHz  11/14/23  10:13:20 PM");
  EXPECT_EQ(grid.Cell(1, 3), "7");
  EXPECT_EQ(grid.Cell(2, 6), "2");
  for (const auto& [cell, text] : assembly) EXPECT_EQ(grid.Cell(cell.first, cell.second), text);
  EXPECT_EQ(grid.looks[std::make_pair(1, 5)], std::make_pair(kErrorCountColor, true));
}

// A refresh (a processor change) after a build with errors: the counts it
// writes take the colour of their figures, and a cell it leaves empty none.
TEST_F(BuildSummaryTest, DynamicRefreshColoursTheCountsItWrites) {
  model.compiler.ErrorCount = 4;
  LoadBuildSummary(model, "", grid, addLine);
  grid.SetCell(1, 7, "");
  grid.SetCell(2, 7, "");
  ColourCountCells(grid);
  // Makes sure the cell had the error colour before the refresh; otherwise the neutral colour
  // expected below would prove nothing.
  ASSERT_EQ(grid.looks[std::make_pair(2, 5)].first, kErrorCountColor);
  model.compiler.ErrorCount = 0;
  model.compiler.MessageCount = 0;
  RefreshBuildSummary(model, grid, "11/14/23", "10:13:20 PM");
  using Look = std::pair<uint32_t, bool>;
  for (const auto& cell : {std::make_pair(1, 5), std::make_pair(2, 5), std::make_pair(1, 6), std::make_pair(2, 6)}) {
    EXPECT_EQ(grid.Cell(cell.first, cell.second), "0");
    EXPECT_EQ(grid.looks[cell], Look(kNoCountColor, false)) << cell.first << "," << cell.second;
  }
  // An empty cell has a look of its own, distinct from the one for a figure of 0.
  EXPECT_EQ(grid.looks[std::make_pair(1, 7)], Look(kNoFigureColor, false));
  EXPECT_EQ(grid.looks[std::make_pair(2, 7)], Look(kNoFigureColor, false));
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

// Outputs of a real run (the error file of a run with errors) under the
// names of the project DEMO.
void WriteRunOutputs(const fs::path& folder) {
  for (const char* extension : {".LST", ".COD", ".HEX"}) {
    fs::copy_file(kFixtures / (std::string("RUN") + extension), folder / (std::string("DEMO") + extension));
  }
  fs::copy_file(kFixtures / "DEMO.ERR", folder / "DEMO.ERR");
}

// Each case fills a folder, runs the removal and compares what is left. The second argument of
// RemoveAssemblerOutputs names the sources whose include lines protect a file, even one that a run
// did write. The result has a value in just those cases where DEMO.HEX stays.
TEST(AssemblerOutputs, RemovesOnlyWhatARunWritesAndNothingTheSourceReads) {
  const std::vector<std::string> outputs = {"DEMO.COD", "DEMO.ERR", "DEMO.HEX", "DEMO.LST"};
  const struct {
    const char* name;
    std::function<void(const fs::path&)> arrange;  // the .ASM and the BASIC source are written after
    std::string asmText, basicText;
    std::vector<std::string> left;  // besides DEMO.ASM and DEMO.MPT
  } cases[] = {
      {"run", WriteRunOutputs, " movlw 1\r\n", "x = .1\r\n", {}},
      {"empty text outputs",
       [](const fs::path& f) {
         // An ofstream that is created and dropped at once leaves an empty file. An empty listing
         // or error file is removed like one from a run.
         std::ofstream(f / "DEMO.LST");
         std::ofstream(f / "DEMO.ERR");
       },
       "", "", {}},
      {"the user's files",
       [](const fs::path& f) {
         // These files have the names of outputs but not their contents, and all four stay. A
         // matching name is therefore not enough for removal, and neither is the 512-byte size of
         // the .COD.
         for (const char* name : {"DEMO.LST", "DEMO.ERR", "DEMO.HEX"}) std::ofstream(f / name) << "notes\r\n";
         std::ofstream(f / "DEMO.COD") << std::string(512, 'x');
       },
       "", "", outputs},
      {"folders", [&outputs](const fs::path& f) { for (const auto& name : outputs) fs::create_directory(f / name); },
       "", "", outputs},
      {"included by the .ASM", WriteRunOutputs,
       " include \"DEMO.HEX\"\r\nlabel\tINCLUDE\tdemo.cod ; as written\r\n #include <DEMO.ERR>\r\n", "",
       {"DEMO.COD", "DEMO.ERR", "DEMO.HEX"}},
      {"included by the BASIC source and by a file it includes",
       [](const fs::path& f) {
         WriteRunOutputs(f);
         // DEMO.LST is named nowhere but in this file, which the BASIC source includes as
         // "DEFS.INC". It stays because includes are followed into included files and names are
         // matched without regard to case. DEMO.COD and DEMO.ERR, which nobody includes, go.
         std::ofstream(f / "defs.inc") << " include \"DEMO.LST\"\r\n";
       },
       " movlw 1\r\n", "ASM include \"./DEMO.HEX\"\r\nASM include \"DEFS.INC\"\r\n",
       {"DEMO.HEX", "DEMO.LST", "defs.inc"}},
  };
  for (const auto& c : cases) {
    const fs::path folder = Scratch(std::string("remove_outputs_") + c.name);
    // This comes before the two sources are written, so a case cannot set up DEMO.ASM or DEMO.MPT
    // here: the streams below would overwrite them.
    c.arrange(folder);
    std::ofstream(folder / "DEMO.ASM") << c.asmText;
    std::ofstream(folder / "DEMO.MPT") << c.basicText;
    const auto left = RemoveAssemblerOutputs(folder / "DEMO.ASM", {folder / "DEMO.ASM", folder / "DEMO.MPT"});
    std::vector<std::string> expected = c.left;
    expected.insert(expected.end(), {"DEMO.ASM", "DEMO.MPT"});
    // The two sources were added at the end, and FolderEntries returns sorted names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected) << c.name;
    // A HEX that stays is told as left over.
    const bool hexLeft = std::find(expected.begin(), expected.end(), "DEMO.HEX") != expected.end();
    EXPECT_EQ(left.has_value(), hexLeft) << c.name;
  }
}

// The word counts as a directive at the start of the statement, after a label or after ASM, but
// not as an operand, as in "movlw include", nor inside a comment. A bare name without an extension
// gets ".ASM", a backslash becomes "/", and quotes let a name contain blanks.
TEST(AssemblerOutputs, IncludeLinesNameTheFileTheAssemblerReads) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" include \"J.HEX\"", "J.HEX"},
      {"\tINCLUDE <p16f84a.inc> ; device", "p16f84a.inc"},
      {"#include defs", "defs.ASM"},
      {"start include sub\\J.ERR;comment", "sub/J.ERR"},
      {"ASM include \"J.COD\"", "J.COD"},
      {" include \"name with blanks.inc\"", "name with blanks.inc"},
      {" movlw include", std::nullopt},
      {"; include \"J.HEX\"", std::nullopt},
      {" include", std::nullopt},
      {"x = include", std::nullopt},
  };
  for (const auto& [line, name] : cases) EXPECT_EQ(IncludedName(line), name) << line;
}

// The letters p, e, i and c stand in this order after /M for the regions to program and after /Y
// for those to verify; a region switched off loses its letter, and with none left the bare switch
// remains. /K appears in mode 0 alone, and /W comes ahead of /Y or /E. An unknown mode such as 7
// gives the tool without arguments.
TEST(ProgrammerCommand, CommandLinesOfTheFourModes) {
  // Default choices: all regions programmed and verified, no checksum and no external power. The
  // other sets each change one aspect of these.
  ProgrammerChoices design;
  ProgrammerChoices noProgramRegions;
  noProgramRegions.programMemory = noProgramRegions.programEeprom = false;
  noProgramRegions.programIdMemory = noProgramRegions.programConfiguration = false;
  ProgrammerChoices noVerify;
  noVerify.verifyProgram = noVerify.verifyEeprom = noVerify.verifyIdMemory = noVerify.verifyConfiguration = false;
  ProgrammerChoices checksum;
  checksum.checksum = true;
  ProgrammerChoices power;
  power.externalPower = true;
  ProgrammerChoices some;
  some.programEeprom = some.verifyIdMemory = false;

  const std::string hex = "/p/DEMO.HEX";
  struct Case {
    int16_t mode;
    ProgrammerChoices choices;
    std::string hexPath, expected;
  };
  const std::vector<Case> cases = {
      {0, design, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Mpeic /Ypeic"},
      {1, design, hex, "/ide/vosket /pqor16fq01 /C"},
      {2, design, hex, "/ide/vosket /pqor16fq01 /E"},
      {3, design, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Ypeic"},
      {0, noProgramRegions, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /M /Ypeic"},
      {3, noVerify, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Y"},
      {0, checksum, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Mpeic /Ypeic /K"},
      {1, checksum, hex, "/ide/vosket /pqor16fq01 /C"},
      {3, checksum, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Ypeic"},
      {0, some, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Mpic /Ypec"},
      {0, power, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /Mpeic /W /Ypeic"},
      {2, power, hex, "/ide/vosket /pqor16fq01 /W /E"},
      {3, power, hex, "/ide/vosket /pqor16fq01 /f/p/DEMO.HEX /W /Ypeic"},
      {0, design, "", "/ide/vosket /pqor16fq01 /f /Mpeic /Ypeic"},
      {7, design, hex, "/ide/vosket"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildProgrammerCommand(c.mode, c.choices, "/ide/vosket", "16fq01", c.hexPath).Text(), c.expected)
        << "mode " << c.mode;
  }
  // The tool's path is kept apart from the arguments, so the device switch comes first. An empty
  // device name leaves its bare prefix.
  EXPECT_EQ(BuildProgrammerCommand(1, design, "/ide/vosket", "", hex).arguments.front(), "/pqor");
}

TEST(ProgrammerCommand, ToolIsFoundBesideTheProgramThenOnThePath) {
  const fs::path program = Scratch("tool_program");
  const fs::path onPath = Scratch("tool_path");
  for (const fs::path& folder : {program, onPath}) {
    std::ofstream(folder / "vosket") << "#!/bin/sh\n";
    // Write access alone would not make the file a command; owner_all includes the right to
    // execute.
    fs::permissions(folder / "vosket", fs::perms::owner_all);
  }
  // PATH belongs to the whole process, so it is saved here and put back at the end for the tests
  // that follow. The checks between are EXPECTs, which do not leave the function early; an ASSERT
  // would skip the restore when it failed.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("/nonexistent:" + onPath.string()).c_str(), 1);
  EXPECT_EQ(FindProgrammingTool(program), program / "vosket");
  fs::remove(program / "vosket");
  EXPECT_EQ(FindProgrammingTool(program), onPath / "vosket");
  fs::remove(onPath / "vosket");
  // With no tool anywhere, FindProgrammingTool still returns the place beside the program, whereas
  // LocateProgrammingTool returns nothing. A caller that must know whether the tool exists needs
  // the second.
  EXPECT_EQ(FindProgrammingTool(program), program / "vosket");
  EXPECT_EQ(LocateProgrammingTool(program), std::nullopt);
  // The message says what was looked for and where.
  const std::string text = ToolNotFoundText(program);
  EXPECT_EQ(text.rfind("File or command not found\r\n", 0), 0u) << text;
  for (const std::string& part : {std::string("\"vosket\""), program.string(), std::string("PATH")}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  setenv("PATH", oldPath.c_str(), 1);
}

// The characters of a turning progress sign go wherever they occur, not just in progress output,
// so "Read-only" loses its hyphen and a path its backslashes. Of the outer characters only blanks
// are cut: a tab stays, as does a blank that stands before the closing "\r".
TEST(OutputCleaner, DropsProgressCharactersAndOuterBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\b|\b/\b-\b\\", ""},
      {"Read-only: done", "Readonly: done"},
      {"File C:\\P\\DEMO.hex", "File C:PDEMO.hex"},
      {"   Programming...\r\n", "Programming...\r\n"},
      {" \tTab stays \r", "\tTab stays \r"},
      {"", ""},
  };
  for (const auto& [chunk, cleaned] : cases) EXPECT_EQ(CleanProgrammerOutput(chunk), cleaned) << chunk;
}

TEST(OutputLineNumber, CompilerAndAssemblerLines) {
  EXPECT_EQ(CompilerLineNumber("12 - Variable not defined"), 12);
  EXPECT_EQ(CompilerLineNumber("Total errors = 3"), std::nullopt);
  EXPECT_EQ(CompilerLineNumber("x - text"), 0);
  EXPECT_EQ(CompilerLineNumber("40000 - past sixteen bits"), 40000);
  EXPECT_EQ(AssemblerLineNumber("Error[113] /p/DEMO.ASM 70000 : Symbol not previously defined (x)"), 70000);
  EXPECT_EQ(AssemblerLineNumber("Error[113]   /work/p/DEMO.ASM 57 : Symbol not previously defined (x)"), 57);
  EXPECT_EQ(AssemblerLineNumber("Error[113] C:\\P\\DEMO.ASM 57 : Symbol not previously defined (x)"), 57);
  EXPECT_EQ(AssemblerLineNumber("Warning[205] /p/demo.asm 3 : Found directive"), 3);
  EXPECT_EQ(AssemblerLineNumber("Error[105]   /p/P16F84A.INC 4 : Cannot open file"), std::nullopt);
  EXPECT_EQ(AssemblerLineNumber("Error[113] /p/DEMO.ASM : no number"), 0);
}

TEST(OutputLineNumber, NumbersThatCannotBeTakenAreRuntimeErrors) {
  try {
    CompilerLineNumber("3000000000 - too far");
    // Reached when the call did not throw; FAIL also leaves the test, so the second block then
    // does not run.
    FAIL();
  } catch (const LineNumberError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_STREQ(e.what(), "Overflow");
  }
  try {
    // The number is there, but without the " :" after it the line cannot be taken apart. That
    // gives error 5, not the overflow's 6.
    AssemblerLineNumber("Error[113] /p/DEMO.ASM 57 no colon");
    FAIL();
  } catch (const LineNumberError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

}  // namespace
}  // namespace veldrano::ui
