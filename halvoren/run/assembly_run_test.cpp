/*
 * Assembles small sources written to a temporary folder and checks the result codes, message boxes
 * and files each run leaves behind. The usual path is a full command line handed to RunAssembler,
 * so option parsing, both passes and file output are exercised together. Where a test has to add a
 * writer or fix the clock it builds an Assembler itself, and where only words and messages matter
 * it uses testing::SourceRun. Tests that reuse a file name such as T.ASM make a new fixture per
 * run, so one run's .ERR or .HEX is not taken for another's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "common/profile_file.h"
#include "halvoren/run/language_fixture.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

using testing::TempDir;

struct RunFixture {
  TempDir dir;
  RecordingMessageBoxes boxes;
  // The source path goes into the command line unquoted, and the tokenizer splits at blanks, so
  // the temporary folder's path must not contain any. The leading "halvoren" fills the
  // program-name slot that parsing skips.
  RunResult Run(const std::string& options, const std::string& name, const std::string& text) {
    std::string src = dir.Write(name, text);
    return RunAssembler("halvoren " + options + " " + src, "", boxes);
  }
  // A missing file and an empty one both give an empty vector. An empty() check on the .ERR file
  // therefore means "no messages", not "the file exists".
  std::vector<std::string> Lines(const std::string& name) {
    auto bytes = common::ReadFileBytes(dir.path / name);
    return bytes ? common::SplitLines(*bytes) : std::vector<std::string>{};
  }
  std::string Path(const std::string& name) { return (dir.path / name).string(); }
};

TEST(AsmAssemblyRunTest, FourteenBitProgramWritesItsHexFile) {
  RunFixture f;
  RunResult r = f.Run("/q", "P.ASM", "\tprocessor 16F84A\n\tMOVLW 0x05\n\tMOVWF 0x20\n\tNOP\n\tEND\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.resultText, "Assembly Successful.");
  // The words are stored low byte first: MOVLW 0x05 is 0x3005 and becomes 05 30, MOVWF 0x20 is
  // 0x00A0 and becomes A0 00. The last byte of a record brings its sum to zero modulo 256:
  // 06+05+30+A0 is DB, and DB+25 is 100 in hex.
  EXPECT_EQ(f.Lines("P.HEX"),
            (std::vector<std::string>{":020000040000FA", ":060000000530A000000025", ":00000001FF"}));
  auto raw = common::ReadFileBytes(f.dir.path / "P.HEX");
  // Lines() has already dropped the line ends, so the CR LF pair can only be checked in the raw
  // bytes.
  EXPECT_NE(raw->find("FA\r\n"), std::string::npos);
  EXPECT_TRUE(f.Lines("P.ERR").empty());
}

TEST(AsmAssemblyRunTest, MissingProcessorIsErrorOneThirtyOne) {
  RunFixture f;
  RunResult r = f.Run("/q", "T.ASM", "; nothing\n end\n");
  // The result counts the errors, while the exit code is 1 for any failure; the test with two
  // undefined symbols shows the two apart.
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.resultText, "Errors Found.");
  EXPECT_EQ(f.Lines("T.ERR"),
            std::vector<std::string>{"Error[131]   " + f.Path("T.ASM") + " 2 : Processor type is undefined"});
  EXPECT_FALSE(std::filesystem::exists(f.dir.path / "T.HEX"));
}

TEST(AsmAssemblyRunTest, ProcessorNameFormsSelectTheSameDevice) {
  // Covers the name with and without "=", in both cases, and with the "qor" prefix. A fresh
  // fixture per option keeps a .HEX from an earlier round from satisfying the check.
  for (const char* option : {"/p16F84A", "/pqor16f84a", "/p=16f84a", "/pQOR16F84A"}) {
    RunFixture f;
    RunResult r = f.Run(std::string("/q ") + option, "T.ASM", " nop\n end\n");
    EXPECT_EQ(r.result, 0) << option;
    // Three records: the extended address, one data record for the NOP and the end record.
    EXPECT_EQ(f.Lines("T.HEX").size(), 3u) << option;
  }
  RunFixture f;
  RunResult r = f.Run("/q /p16F999", "T.ASM", " end\n");
  EXPECT_EQ(r.exitCode, 1);
  // The box quotes only the text after "/p", because the option code passes the name on to its
  // refusal and not the whole token.
  EXPECT_EQ(f.boxes.errors.at(0), "Error in parameter \"16F999\".");
  RunFixture g;
  g.Run("/q", "T.ASM", " processor 16F999\n processor 18F452\n end\n");
  auto lines = g.Lines("T.ERR");
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error[132]   " + g.Path("T.ASM") + " 1 : Unknown processor (16F999)");
}

TEST(AsmAssemblyRunTest, FailedRunsExitWithOne) {
  RunFixture f;
  RunResult r = RunAssembler("halvoren /q " + (f.dir.path / "NOFILE.ASM").string(), "", f.boxes);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.resultText, "Assembler Error.");
  EXPECT_EQ(f.boxes.errors.at(0), "DOS Error: File not found.");

  RunFixture g;
  // A source named like an output file must be refused before anything is opened for writing. The
  // unchanged content proves that the run did not touch the file.
  std::string lst = g.dir.Write("PROG.LST", "keep me");
  r = RunAssembler("halvoren /q " + lst, "", g.boxes);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(*common::ReadFileBytes(lst), "keep me");

  RunFixture h;
  // An unknown option letter ends in a fatal stop, reported as -1 and so distinct from a positive
  // error count.
  r = h.Run("/q /z", "T.ASM", " end\n");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.exitCode, 1);
}

TEST(AsmAssemblyRunTest, TwoErrorsGivePositiveResultAndNoHex) {
  RunFixture f;
  RunResult r = f.Run("/q /p16F84A", "T.ASM", " movlw UNDEF1\n movlw UNDEF2\n end\n");
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(f.dir.path / "T.HEX"));
  auto lines = f.Lines("T.ERR");
  ASSERT_EQ(lines.size(), 2u);
  // The second message shows that assembly goes on after the first error and that both lines are
  // reported in source order.
  EXPECT_EQ(lines[1], "Error[113]   " + f.Path("T.ASM") + " 2 : Symbol not previously defined (UNDEF2)");
}

TEST(AsmAssemblyRunTest, SourceWithoutEndAndLinesAfterEnd) {
  RunFixture f;
  f.Run("/q /p16F84A", "T.ASM", " nop\n");
  auto lines = f.Lines("T.ERR");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Expected (END)"), std::string::npos);
  RunFixture g;
  // The text after END would not assemble, so a result of 0 shows that reading stopped there.
  RunResult r = g.Run("/q /p16F84A", "T.ASM", " nop\n end\n this is not read\n");
  EXPECT_EQ(r.result, 0);
}

TEST(AsmAssemblyRunTest, LabelsForwardReferencesAndSymbolDirectives) {
  RunFixture f;
  // With decimal radix, CBLOCK gives aa 0x20, bb 0x21 with two places reserved, and cc 0x23. X is
  // 1|(2+12) = 15, since "*" binds tighter than "+" and "+" tighter than "|". V is set twice and
  // ends as 2, and L is 3*2 = 6.
  RunResult r = f.Run("/q", "T.ASM",
                      " processor 16f84a\n radix dec\n cblock 0x20\n aa, bb:2, cc\n endc\n"
                      "X equ 1|2+3*4\nV set 1\nV set V+1\n constant K=3, L=K*2\n variable W\n"
                      " goto FWD\n org 10\nFWD movlw X\n movlw cc\n movlw L\n movlw V\n end\n");
  EXPECT_EQ(r.result, 0) << (f.Lines("T.ERR").empty() ? "" : f.Lines("T.ERR")[0]);
  // GOTO 10 at 0; at word 10: MOVLW 15, MOVLW 0x23, MOVLW 6, MOVLW 2.
  auto hex = f.Lines("T.HEX");
  // The ORG leaves a gap, so the data needs two records between the address and end records.
  // Record addresses count bytes: word 10 appears as 0014, which is 20 in decimal. GOTO 10 is
  // 0x280A, stored as 0A 28.
  ASSERT_EQ(hex.size(), 4u);
  EXPECT_EQ(hex[1], ":020000000A28CC");
  EXPECT_EQ(hex[2], ":080014000F30233006300230EA");
}

TEST(AsmAssemblyRunTest, IncludeFilesNestFiveDeep) {
  RunFixture f;
  // INC1 to INC5 each include the next on their second line. The main source opens INC1, so INC5
  // is the fifth level and its own INCLUDE is the one refused. INC6 exists, which rules out a
  // file-not-found message as the cause.
  for (int i = 1; i <= 6; ++i)
    f.dir.Write("INC" + std::to_string(i) + ".INC",
                " nop\n" + (i < 6 ? " include \"INC" + std::to_string(i + 1) + ".INC\"\n" : std::string()));
  RunResult r = f.Run("/q /p16F84A", "T.ASM", " include INC1.INC\n end\n");
  auto lines = f.Lines("T.ERR");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error[138]   " + f.Path("INC5.INC") + " 2 : Include files nested too deep");
  EXPECT_EQ(r.result, 1);
  RunFixture g;
  g.Run("/q /p16F84A", "T.ASM", " include \"none.inc\"\n end\n");
  EXPECT_NE(g.Lines("T.ERR").at(0).find("Cannot open file (Include File \"none.inc\" not found)"),
            std::string::npos);
}

TEST(AsmAssemblyRunTest, IncludeFirstFileOption) {
  RunFixture f;
  // T.ASM names no processor, so the run can succeed only if FIRST.INC was read ahead of it.
  f.dir.Write("FIRST.INC", " processor 16F84A\n");
  std::string src = f.dir.Write("T.ASM", " nop\n end\n");
  // The path after "=" holds slashes, yet the token still counts as an option because the "="
  // comes before the second slash.
  RunResult r = RunAssembler("halvoren /q /i=" + (f.dir.path / "FIRST.INC").string() + " " + src, "", f.boxes);
  EXPECT_EQ(r.result, 0);
}

TEST(AsmAssemblyRunTest, EveryDatabaseDeviceAssemblesAnEmptyProgram) {
  for (const char* device : {"10F200", "12F508", "16F54", "16F84A", "16F628A", "16F877A", "12F675", "16F88",
                             "16F876A", "18F452", "18F4520", "18F4550", "18F2550"}) {
    RunFixture f;
    RunResult r = f.Run("/q", "E.ASM", std::string(" processor ") + device + "\n nop\n end\n");
    EXPECT_EQ(r.result, 0) << device;
    EXPECT_EQ(f.Lines("E.HEX").size(), 3u) << device;
  }
}

TEST(AsmAssemblyRunTest, OrgBeforeProcessorPlacesTheSameAddressInBothPasses) {
  // Before PROCESSOR the address unit is the word; both passes agree, so the
  // label and the GOTO to it match.
  testing::SourceRun r(" org 0x10\n processor 18F452\nlbl nop\n goto lbl\n end\n");
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
  // Word address 0x10 is byte address 0x20, the key of the first word. GOTO takes two words and
  // holds the target as a word address again: 0x10 goes into the low byte of 0xEF10, and 0xF000
  // carries the upper bits, all zero here.
  EXPECT_EQ(r.words, (std::map<std::uint32_t, std::uint16_t>{{0x20, 0x0000}, {0x22, 0xEF10}, {0x24, 0xF000}}));
}

TEST(AsmAssemblyRunTest, LongSourcePathAssemblesWithAWarning) {
  RunFixture f;
  const std::string folder = "a_folder_name_long_enough_for_the_debug_file_name_field";
  std::filesystem::create_directories(f.dir.path / folder);
  const std::string name = folder + "/LONG.ASM";
  // The folder name has 55 characters and "/LONG.ASM" adds 9, so the path passes 62 whatever the
  // temporary folder is called.
  ASSERT_GT((f.dir.path / name).string().size(), 62u);
  RunResult r = f.Run("/q", name, " processor 16F84A\n nop\n end\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(f.Lines(folder + "/LONG.HEX").size(), 3u);
  const auto err = f.Lines(folder + "/LONG.ERR");
  ASSERT_EQ(err.size(), 1u);
  // The 13 characters are the whole padded prefix, including the blank after the bracket. The text
  // after the path is searched for separately, as the path differs from run to run.
  EXPECT_EQ(err[0].substr(0, 13), "Warning[232] ");
  EXPECT_NE(err[0].find(" : Source file path exceeds 62 characters ("), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(f.dir.path / folder / "LONG.COD"));
}

TEST(AsmAssemblyRunTest, Qor17DevicesAssembleEveryOperandFormToTheDataSheetWords) {
  // Pairs each source line with the word it must give. Every row is one word long, so a row's
  // index is also its address: "target" is row 15, which is why GOTO and CALL end in 0x00F.
  struct Row {
    const char* line;
    std::uint16_t word;
  };
  // MOVFP and MOVPF take their operands in opposite order but keep the 0x0A in the same bits,
  // giving 0x6A20 and 0x4A20. MOVLB puts its value in the low four bits, MOVLR in the four above
  // them. LCALL 0x1234 keeps only the low byte, 0x34.
  const Row rows[] = {
      {" addwf 0x20,1", 0x0F20},   {" movwf 0x20", 0x0120},      {" bsf 0x20,3", 0x8320},
      {" goto target", 0xC00F},    {" call target", 0xE00F},     {" lcall 0x1234", 0xB734},
      {" movlb 3", 0xB803},        {" movlr 2", 0xBA20},         {" tablrd 1,1,0x20", 0xAB20},
      {" tlwt 1,0x20", 0xA620},    {" movfp 0x20,0x0A", 0x6A20}, {" movpf 0x0A,0x20", 0x4A20},
      {" mullw 3", 0xBC03},        {" mulwf 0x20", 0x3420},      {" return", 0x0002},
      {"target nop", 0x0000},
  };
  std::string source = " processor 17C756\n";
  std::vector<std::uint16_t> words;
  for (const Row& row : rows) {
    source += std::string(row.line) + "\n";
    words.push_back(row.word);
  }
  testing::SourceRun r(source + " end\n");
  EXPECT_EQ(r.result.exitCode, 0);
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
  EXPECT_EQ(r.Words(), words);
  // The first variant has no MOVLR, MULLW or MULWF.
  testing::SourceRun first(" processor 17C42\n movlw 1\n mulwf 0x20\n end\n");
  // A mnemonic the device lacks is taken for a label, hence the warning. The operand 0x20 then
  // stands where an opcode is expected and fails at its first character.
  EXPECT_EQ(first.errors, (std::vector<std::string>{"Warning[207] Found label after column 1. (mulwf)",
                                                     "Error[108] Illegal character (0)"}));
}

TEST(AsmAssemblyRunTest, ColumnOneOpcodeNamesTheOpcode) {
  RunFixture f;
  f.Run("/q /p16F84A", "T.ASM", "NOP\n end\n");
  // The line is still accepted as an instruction, so this is a warning and not an error.
  EXPECT_EQ(f.Lines("T.ERR").at(0), "Warning[203] " + f.Path("T.ASM") + " 1 : Found opcode in column 1. (NOP)");
}

TEST(AsmAssemblyRunTest, SourceIsFoundCaseBlindAndNamedAsOnDisk) {
  RunFixture f;
  const std::string onDisk = f.dir.Write("blink.asm", " processor 16F84A\n movlw UNDEF\n end\n");
  // Typed without extension (".ASM" is added) or in another case.
  for (const char* typed : {"blink", "BLINK", "Blink.Asm"}) {
    const RunResult r = RunAssembler("halvoren /q " + (f.dir.path / typed).string(), "", f.boxes);
    EXPECT_EQ(r.resultText, "Errors Found.") << typed;
    // Outputs take the spelling that was typed, so the three rounds write blink.ERR, BLINK.ERR and
    // Blink.ERR, while the message names the source as it is on disk.
    const std::string stem = SplitFileName(typed).base;
    EXPECT_EQ(f.Lines(stem + ".ERR").at(0), "Error[113]   " + onDisk + " 2 : Symbol not previously defined (UNDEF)")
        << typed;
  }
  // An exact name wins over one that differs in case only.
  const std::string exact = f.dir.Write("blink.ASM", " processor 16F84A\n nop\n end\n");
  EXPECT_EQ(RunAssembler("halvoren /q " + (f.dir.path / "blink").string(), "", f.boxes).exitCode, 0);
}

// A writer added to the assembler's list sees each pass framed by its start
// and end, the include file opened and closed inside it, every source line
// once per pass and the symbol definitions and uses of pass 2.
TEST(AsmAssemblyRunTest, AddedWriterReceivesTheEventsOfBothPasses) {
  // Turns each callback into a short string, so that a whole run can be compared as one list in
  // order.
  struct Recorder : OutputStreamer {
    std::vector<std::string> events;
    void PassStarted(bool passOne) override { events.push_back(passOne ? "start 1" : "start 2"); }
    void PassEnded(bool passOne) override { events.push_back(passOne ? "end 1" : "end 2"); }
    void SourceLine(const std::string& line) override { events.push_back("line " + line); }
    void IncludeOpened(const std::string&, int fileNumber) override {
      events.push_back("include " + std::to_string(fileNumber));
    }
    void IncludeClosed() override { events.push_back("include ended"); }
    void Reference(std::string_view name, ReferenceKind kind) override {
      events.push_back((kind == ReferenceKind::Definition ? "defined " : "used ") + std::string(name));
    }
  };
  TempDir dir;
  dir.Write("I.INC", "K equ 3\n");
  const std::string src = dir.Write("T.ASM", " processor 16F84A\n include \"I.INC\"\n movlw K\n end\n");
  RecordingMessageBoxes boxes;
  Assembler a(boxes);
  Recorder recorder;
  // The writer has to be added before the run starts, or it would miss the first pass. The
  // recorder is declared after the assembler and is passed by reference, so it must stay in place
  // until the run is over.
  a.streams.Add(recorder);
  ASSERT_EQ(a.AssembleCommandLine("/q /x+ " + src, ""), 0);
  // The INCLUDE line is listed after the file was opened by its statement.
  const std::vector<std::string> pass = {"line  processor 16F84A", "include 1", "line  include \"I.INC\"",
                                         "line K equ 3", "include ended", "line  movlw K", "line  end"};
  std::vector<std::string> expected = {"start 1"};
  expected.insert(expected.end(), pass.begin(), pass.end());
  expected.insert(expected.end(), {"end 1", "start 2"});
  expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back("end 2");
  std::vector<std::string> seen;
  // Symbol events fall between the line events, so they are filtered out here and checked by
  // presence alone.
  for (const std::string& e : recorder.events)
    if (e.rfind("defined ", 0) != 0 && e.rfind("used ", 0) != 0) seen.push_back(e);
  EXPECT_EQ(seen, expected);
  EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "defined K"), recorder.events.end());
  EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "used K"), recorder.events.end());
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv returned. The name is
  // kept as a bare pointer and must outlive the object, as the literals used here do. A null value
  // removes the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
    ::tzset();
  }
  ~ScopedEnv() {
    old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_);
    ::tzset();
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The run's time is read once from the clock it is given and stands in the
// listing's page header, the debug file's date and the object file's header.
TEST(AsmAssemblyRunTest, OneRunTimeFromTheGivenClockInEveryFile) {
  // Cleared so that a value inherited from the surrounding build cannot take the place of the
  // given clock. The zone is pinned as well, since the checks below expect the UTC hour.
  ScopedEnv epoch("SOURCE_DATE_EPOCH", nullptr);
  ScopedEnv zone("TZ", "UTC");
  static int reads = 0;
  const RunTime t = TakeRunTime([] {
    ++reads;
    return std::time_t{1700000000};  // 14 November 2023 22:13:20 UTC
  });
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(t.seconds, 1700000000u);
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::vector<int>{2023, 11, 14, 22, 13, 20}));

  TempDir dir;
  const std::string src = dir.Write("T.ASM", " processor 16F84A\n nop\n end\n");
  RecordingMessageBoxes boxes;
  {
    // The inner scope destroys the assembler before its files are read back.
    Assembler a(boxes, t);
    ASSERT_EQ(a.AssembleCommandLine("/q " + src, ""), 0);
  }
  const auto lst = common::ReadFileBytes(dir.path / "T.LST");
  ASSERT_TRUE(lst);
  EXPECT_NE(lst->substr(0, lst->find('\r')).find("11-14-2023  22:13:20"), std::string::npos);
  const auto cod = common::ReadFileBytes(dir.path / "T.COD");
  ASSERT_TRUE(cod && cod->size() > 330);
  // The date is a length byte, 7, followed by seven characters. The literal is split in two
  // because "\x0714" would be read as one long hex escape.
  EXPECT_EQ(cod->substr(320, 8), std::string("\x07") + "14Nov23");
  // Hours and minutes form one number, 22*100+13 = 2213, stored low byte first.
  EXPECT_EQ(static_cast<std::uint8_t>((*cod)[328]) | static_cast<std::uint8_t>((*cod)[329]) << 8, 2213);
  const std::string relocatable = dir.Write("R.ASM", " processor 16F84A\n code\n nop\n end\n");
  {
    Assembler a(boxes, t);
    ASSERT_EQ(a.AssembleCommandLine("/q /o " + relocatable, ""), 0);
  }
  const auto object = common::ReadFileBytes(dir.path / "R.O");
  ASSERT_TRUE(object && object->size() > 8);
  std::uint32_t stamp = 0;
  // Reads four bytes from offset 4, low byte first, by starting at the highest: 00 F1 53 65 gives
  // 0x6553F100, which is 1700000000.
  for (int i = 3; i >= 0; --i) stamp = stamp << 8 | static_cast<std::uint8_t>((*object)[4 + i]);
  EXPECT_EQ(stamp, 1700000000u);
  // Neither of the two runs asked the clock again; both used the time handed to them.
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace halvoren
