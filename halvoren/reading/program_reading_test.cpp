/*
 * Checks what ReadProgram makes of short programs given as text. Each test reads one through Read,
 * picks the statements of a source line with Placed or Only, and compares addresses, sizes and
 * operands with values worked out by hand. Source lines count from 0, and a line that includes a
 * file or calls a macro answers for the instructions that come from it. Addresses are in words on
 * the 16F parts and in bytes on the 18F452, while sizes are in bytes on both.
 */
#include "halvoren/reading/program_reading.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "halvoren/run/test_fixture.h"

namespace halvoren::reading {
namespace {

// The radix defaults to HEX, so a bare 10 in a test's source means 16.
ProgramReading Read(const std::string& text, const std::string& device = "16F628A", const std::string& path = {},
                    const std::string& radix = "HEX") {
  return ReadProgram(text, ReadingOptions{device, path, true, radix});
}

// The instructions the text's line places, in order.
std::vector<ReadStatement> Placed(const ProgramReading& r, std::size_t line) {
  std::vector<ReadStatement> out;
  // The range is half open: when first equals last the loop does not run and the result is empty.
  const auto [first, last] = r.LineStatements(line);
  for (std::size_t i = first; i < last; ++i)
    if (r.statements[i].instruction) out.push_back(r.statements[i]);
  return out;
}

// EXPECT_EQ does not leave the function, so a wrong count is recorded with its line and the caller
// gets a blank statement instead of an index past the vector's end.
ReadStatement Only(const ProgramReading& r, std::size_t line) {
  const auto placed = Placed(r, line);
  EXPECT_EQ(placed.size(), 1u) << "line " << line;
  return placed.size() == 1 ? placed[0] : ReadStatement{};
}

TEST(ProgramReadingTest, OperandsAreResolvedThroughDefinesEquAndSet) {
  struct Row {
    const char* text;  // the last line is the one read
    OperandForm form;
    // An empty value is compared too: it demands that the reading leaves that field unset.
    std::optional<std::int32_t> file, bit, literal;
  };
  const Row rows[] = {
      {"#define EEA EEADR\n movwf EEA\n", OperandForm::File, 0x9B, {}, {}},
      {"EEA equ EEADR\n movwf EEA\n", OperandForm::File, 0x9B, {}, {}},
      {"#define BK1 STATUS,RP0\n bsf BK1\n", OperandForm::FileBit, 0x03, 5, {}},
      {"#define AIE PIE1,6\n bsf AIE\n", OperandForm::FileBit, 0x8C, 6, {}},
      {"V set 3\nV set V+2\n movlw V\n", OperandForm::Literal, {}, {}, 5},
      {" movwf EEADR & 0x7F\n", OperandForm::File, 0x1B, {}, {}},
      {" movlw 10\n", OperandForm::Literal, {}, {}, 16},
      {" movlw .10\n", OperandForm::Literal, {}, {}, 10},
  };
  for (const Row& row : rows) {
    const std::string text = std::string(" list p=16F628A\n #include \"P16F628A.INC\"\n") + row.text + " end\n";
    const ProgramReading r = Read(text);
    std::size_t last = 0;
    for (char c : text) last += c == '\n';
    const ReadStatement s = Only(r, last - 2);
    EXPECT_EQ(s.operands.form, row.form) << row.text;
    EXPECT_EQ(s.operands.file, row.file) << row.text;
    EXPECT_EQ(s.operands.bit, row.bit) << row.text;
    EXPECT_EQ(s.operands.literal, row.literal) << row.text;
    EXPECT_FALSE(s.operands.unknown) << row.text;
  }
}

TEST(ProgramReadingTest, DefinedInstructionAndRadixSizeRelativeJumps) {
  const std::string text =
      " processor 16F628A\n"          // 0
      "#define SAVEW movwf 0x70\n"    // 1
      " SAVEW\n"                      // 2: address 0, one word
      " goto $+2\n"                   // 3: address 1 -> 3
      " radix dec\n"                  // 4
      " goto $+10\n"                  // 5: address 2
      " radix oct\n"                  // 6
      " goto $+10\n"                  // 7: address 3
      " end\n";
  // The radix the run starts with supersedes RADIX lines, as the IDE's
  // build gives it; without one they apply.
  struct Row {
    const char* radix;
    std::int32_t decimalTarget, octalTarget;
    bool superseded;
  };
  // Under HEX both jumps add 16, giving 18 and 19. With no starting radix the first adds decimal
  // 10 to address 2, giving 12, and the second adds octal 10 to address 3, giving 11.
  for (const Row& row : {Row{"HEX", 2 + 0x10, 3 + 0x10, true}, Row{"", 2 + 10, 3 + 8, false}}) {
    const ProgramReading r = Read(text, "16F628A", {}, row.radix);
    const ReadStatement saved = Only(r, 2);
    EXPECT_EQ(saved.opcode, "MOVWF");
    EXPECT_EQ(saved.bytes, 2u);
    EXPECT_EQ(saved.operands.file, 0x70);
    EXPECT_EQ(Only(r, 3).operands.target, 3);
    EXPECT_EQ(Only(r, 5).operands.target, row.decimalTarget) << row.radix;
    EXPECT_EQ(Only(r, 7).operands.target, row.octalTarget) << row.radix;
    // This checks both ways: diagnostic 216 must come first when RADIX is superseded, and must not
    // when RADIX applies.
    EXPECT_EQ(!r.diagnostics.empty() && r.diagnostics[0].number == 216, row.superseded) << row.radix;
  }
}

TEST(ProgramReadingTest, LabelsDifferingInCaseAreTwoLabels) {
  const ProgramReading r = Read(
      " processor 16F628A\n nop\nTail nop\n nop\ntail nop\n call tail\n call Tail\n end\n");
  ASSERT_TRUE(r.Symbol("Tail") && r.Symbol("tail"));
  EXPECT_EQ(r.Symbol("Tail")->value, 1);
  EXPECT_EQ(r.Symbol("tail")->value, 3);
  EXPECT_EQ(r.Symbol("Tail")->kind, SymbolKind::Label);
  // The first call names the label at 3 and the second the one at 1; if case were folded, both
  // would reach the same address.
  EXPECT_EQ(Only(r, 5).operands.target, 3);
  EXPECT_EQ(Only(r, 6).operands.target, 1);
  EXPECT_EQ(r.statements[r.LineStatements(2).first].label, "Tail");
}

TEST(ProgramReadingTest, MacroLinesComeWithTheirLineOfOriginAndTheirOwnDollar) {
  const ProgramReading r = Read(
      " processor 18F452\n"         // 0
      "wait macro n\n"              // 1
      " movlw n\n"                  // 2
      " decfsz 0xFE8,f\n"            // 3
      " goto $-2\n"                 // 4
      " endm\n"                     // 5
      " nop\n"                      // 6: byte 0
      " wait 3\n"                   // 7: bytes 2..
      " end\n",
      "18F452");
  const auto placed = Placed(r, 7);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].macroDepth, 1);
  EXPECT_EQ(placed[0].address, 2);
  EXPECT_EQ(placed[0].operands.literal, 3);
  EXPECT_EQ(placed[1].operands.file, 0xFE8);
  EXPECT_EQ(placed[1].operands.destination, 1);
  EXPECT_EQ(placed[1].operands.access, 0);
  EXPECT_EQ(placed[2].address, 6);
  // The dollar is the GOTO's own byte address, not that of the macro call: MOVLW is at 2, DECFSZ
  // at 4 and GOTO at 6, so $-2 is the DECFSZ.
  EXPECT_EQ(placed[2].operands.target, 4);
  EXPECT_EQ(placed[2].bytes, 4u);
  EXPECT_TRUE(Placed(r, 2).empty());  // the definition places nothing
}

TEST(ProgramReadingTest, FillResAndIncludedCodeAndMacrosAreSized) {
  testing::TempDir dir;
  dir.Write("LIB.INC",
            "sk macro r\n banksel r\n btfsc r,0\n endm\n"
            "pulse macro\n bsf PORTB,0\n bcf PORTB,0\n endm\n"
            " nop\n nop\n");
  // The file on disk stays empty because Read takes the program as text; the path only places it
  // beside LIB.INC.
  const std::string path = dir.Write("PROG.ASM", "");
  const ProgramReading r = Read(
      " processor 16F877A\n"                // 0
      " #include \"P16F877A.INC\"\n"        // 1
      " include \"LIB.INC\"\n"              // 2: two words
      " fill 0x3FFF, 5\n"                   // 3: five words at 2
      " res 3\n"                            // 4: three words at 7
      " sk TRISB\n"                         // 5: at 10, BANKSEL 2 words, BTFSC
      " pulse\n"                            // 6: at 13
      " nop\n"                              // 7: at 15
      " end\n",
      "16F877A", path);
  const auto [first, last] = r.LineStatements(2);
  std::uint32_t includedBytes = 0;
  for (std::size_t i = first; i < last; ++i) {
    includedBytes += r.statements[i].bytes;
    // Statements of the included file are found under the INCLUDE line but keep a file number
    // other than 0, the main source's. Only the two NOPs have a size, 2 bytes each; the macro
    // definitions add nothing to the 4.
    if (r.statements[i].bytes) EXPECT_NE(r.statements[i].fileNumber, 0);
  }
  EXPECT_EQ(includedBytes, 4u);
  const auto [fillAt, fillEnd] = r.LineStatements(3);
  ASSERT_LT(fillAt, fillEnd);
  EXPECT_EQ(r.statements[fillAt].address, 2);
  // One statement carries the whole fill: 5 words of 2 bytes.
  EXPECT_EQ(r.statements[fillAt].bytes, 10u);
  const auto [resAt, resEnd] = r.LineStatements(4);
  EXPECT_EQ(r.statements[resAt].bytes, 6u);
  const auto skip = Placed(r, 5);
  ASSERT_FALSE(skip.empty());
  EXPECT_EQ(skip.back().opcode, "BTFSC");
  // BANKSEL takes words 10 and 11, so BTFSC follows at 12. Its operand keeps the full register
  // address 0x86, bank bit included.
  EXPECT_EQ(skip.back().address, 12);
  EXPECT_EQ(skip.back().operands.file, 0x86);
  EXPECT_EQ(Placed(r, 6).size(), 2u);
  // This address depends on the size of every line before it: 2 + 5 + 3 + 3 + 2 = 15.
  EXPECT_EQ(Only(r, 7).address, 15);
  EXPECT_TRUE(r.diagnostics.empty()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
}

TEST(ProgramReadingTest, NameNotYetDefinedIsUnknownNotAnError) {
  const ProgramReading r = Read(" processor 16F628A\n movwf LATER\n goto LABEL_9\n movlw 3\n end\n");
  EXPECT_TRUE(Only(r, 1).operands.unknown);
  // The file is unset, not 0, since 0 would pass for a real register address.
  EXPECT_FALSE(Only(r, 1).operands.file);
  EXPECT_TRUE(Only(r, 2).operands.unknown);
  EXPECT_FALSE(Only(r, 3).operands.unknown);
  EXPECT_EQ(Only(r, 3).operands.literal, 3);
  EXPECT_TRUE(r.diagnostics.empty());
}

TEST(ProgramReadingTest, ReadingWritesNoFile) {
  testing::TempDir dir;
  const std::string path = dir.Write("P.ASM", "");
  const auto cwd = std::filesystem::current_path();
  // A file created under a relative name would land in the working directory, so that is the
  // counted directory during the read. It belongs to the whole process and is put back before the
  // checks.
  std::filesystem::current_path(dir.path);
  // Past the image's cached blocks: the image is kept in memory.
  const ProgramReading r = Read(" processor 16F628A\n fill 0, 0x600\n nop\n end\n", "16F628A", path);
  std::filesystem::current_path(cwd);
  // The fill covers 0 to 0x5FF, so the NOP lands on the next word.
  EXPECT_EQ(Only(r, 2).address, 0x600);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  // The one file is the P.ASM written above.
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace halvoren::reading
