#include "veldrano/compiler/compile/compile_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <type_traits>

#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

// The counts of a compile are 64-bit: no number of posted lines wraps them.
static_assert(std::is_same_v<decltype(CompilerRecords::ErrorCount), int64_t>);
static_assert(std::is_same_v<decltype(CompilerRecords::MessageCount), int64_t>);
static_assert(std::is_same_v<decltype(CompilerRecords::PrepassErrorCount), int64_t>);
static_assert(std::is_same_v<decltype(CompileResult::errorCount), int64_t>);
static_assert(std::is_same_v<decltype(CompileResult::messageCount), int64_t>);

using Lines = std::vector<std::string>;

long IndexOf(const Lines& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

long LastIndexOf(const Lines& lines, const std::string& line) {
  auto it = std::find(lines.rbegin(), lines.rend(), line);
  return it == lines.rend() ? -1 : static_cast<long>(lines.rend() - it) - 1;
}

constexpr const char* kMainJump = "        goto    LABELmain";

}  // namespace

TEST(CompileProject, CommentOnlySourceGivesCommentsSkeletonJumpAndEnd) {
  CompileFixture f({"' first", "'second", "  ' third  "});
  CompileResult r = CompileProject(*f.compiler);
  EXPECT_EQ(r.outcome, CompileOutcome::Completed);
  const Lines& a = f.Asm();
  ASSERT_GE(a.size(), 8u);
  EXPECT_EQ(a[0], "; first");
  EXPECT_EQ(a[1], ";second");
  EXPECT_EQ(a[2], "; third");
  // The head continues right after the comment lines, with no empty line between.
  EXPECT_EQ(a[3], kRuleLine);
  const long mainLabel = IndexOf(a, "LABELmain");
  ASSERT_GT(mainLabel, 3);
  // The start-up code follows LABELmain; the main program ends in the jump back.
  const auto closingJump = std::find(a.rbegin(), a.rend(), std::string(kMainJump));
  ASSERT_NE(closingJump, a.rend());
  EXPECT_GT(a.rend() - closingJump - 1, mainLabel);
  EXPECT_EQ(a[a.size() - 2], "        end");
  EXPECT_EQ(a.back(), "");
  EXPECT_NE(IndexOf(a, "#include \"P16F877A.inc\""), -1);
  EXPECT_EQ(f.diagnostics.lines, (Lines{"Total errors = 0", "Total messages = 0"}));
  EXPECT_EQ(f.model->compiler.ErrorCount, 1);
  EXPECT_EQ(f.model->compiler.MessageCount, 1);
  EXPECT_EQ((f.diagnostics.cells[{2, 5}]), "0");  // the errors found, without the total line
  EXPECT_EQ(r.errorCount, 1);
}

TEST(CompileProject, EchoRulesForAsmFunctionSubAndDimLines) {
  CompileFixture f({"x = 1",
                    "ASM nop",
                    "asm clrf",
                    "y = DIMMER",
                    "DIM q AS BYTE",
                    "FUNCTION twice ( a ) AS BYTE",
                    "  z = 3",
                    "END FUNCTION",
                    "SUB worker",
                    "  w = 2",
                    "END SUB",
                    "v = 4"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const Lines& a = f.Asm();
  // ASM lines in any case are not echoed; a name holding DIM is.
  EXPECT_EQ(IndexOf(a, ";ASM nop"), -1);
  EXPECT_EQ(IndexOf(a, ";asm clrf"), -1);
  // Only a declaration goes without its echo, not a line that names DIM.
  EXPECT_NE(IndexOf(a, ";y = DIMMER"), -1);
  EXPECT_EQ(IndexOf(a, ";DIM q AS BYTE"), -1);
  for (const char* inFunction : {";FUNCTION twice ( a ) AS BYTE", ";z = 3", ";END FUNCTION"})
    EXPECT_EQ(IndexOf(a, inFunction), -1) << inFunction;
  const long jump = LastIndexOf(a, kMainJump);
  const long mainLabel = IndexOf(a, "LABELmain");
  ASSERT_GT(jump, mainLabel);
  // Main program lines before the closing jump (the SUB heading among them),
  // the SUB body after it.
  for (const char* mainLine : {";x = 1", ";SUB worker", ";v = 4"}) EXPECT_LT(IndexOf(a, mainLine), jump) << mainLine;
  for (const char* subLine : {";w = 2", ";END SUB"}) EXPECT_GT(IndexOf(a, subLine), jump) << subLine;
  EXPECT_EQ(std::count(a.begin(), a.end(), ";SUB worker"), 1);
}

TEST(CompileProject, CommentAfterTheLeadingBlockGoesThroughTheCommentEmitter) {
  CompileFixture f({"'head", "", "x = 1", "'later note"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const Lines& a = f.Asm();
  EXPECT_EQ(a[0], ";head");
  const long note = IndexOf(a, ";later note");
  EXPECT_GT(note, IndexOf(a, ";x = 1"));
  EXPECT_LT(note, LastIndexOf(a, kMainJump));
}

TEST(CompileProject, ChangedCommandIsAMessageNotAnError) {
  CompileFixture f({"DIM a AS BYTE", "a = .1", "a = .2", "a = .3", "a = .4", "tx", "RX"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_EQ(f.diagnostics.lines,
            (Lines{"5 - tx The command has been changed, see the help",
                   "6 - RX The command has been changed, see the help", "Total errors = 0", "Total messages = 2"}));
  EXPECT_EQ(f.model->compiler.ErrorCount, 1);
}

// A statement whose generator is not built yet must not build as if it had
// compiled: each is a counted error naming its line.
TEST(CompileProject, AbortDuringPassOneStopsWithoutJumpEndOrTotals) {
  // Report 1 is the register load; report 2, after the first line of pass 1,
  // meets the Abort, which the driver sees after the next line.
  CompileFixture f({"PORTB = .1", "PORTC = .2", "PORTD = .3"}, 2);
  CompileResult r = CompileProject(*f.compiler);
  EXPECT_EQ(r.outcome, CompileOutcome::Stopped);
  EXPECT_EQ(r.reason, StopReason::Aborted);
  const Lines& a = f.Asm();
  EXPECT_NE(IndexOf(a, ";PORTB = .1"), -1);
  EXPECT_NE(IndexOf(a, ";PORTC = .2"), -1);
  EXPECT_EQ(IndexOf(a, ";PORTD = .3"), -1);
  EXPECT_EQ(std::count(a.begin(), a.end(), kMainJump), 1);  // the reset vector's only
  EXPECT_EQ(IndexOf(a, "        end"), -1);
  EXPECT_TRUE(f.diagnostics.lines.empty());
  EXPECT_TRUE(f.model->compiler.BuildCancelled);
}

TEST(CompileProject, AbortDuringThePostPassesStopsBeforeEndAndTotals) {
  const std::vector<std::string> source = {"DIM a AS BYTE", "a = .1", "a = .2"};
  long reports = 0;
  {
    CompileFixture counting(source);
    CompileProject(*counting.compiler);
    reports = counting.progress.reports;
  }
  // The last progress report of a whole compile comes from the page pass.
  CompileFixture f(source, reports);
  CompileResult r = CompileProject(*f.compiler);
  EXPECT_EQ(r.reason, StopReason::Aborted);
  const Lines& a = f.Asm();
  EXPECT_NE(IndexOf(a, ";a = .2"), -1);  // the passes over the source ran to the end
  EXPECT_EQ(IndexOf(a, "        end"), -1);
  EXPECT_TRUE(f.diagnostics.lines.empty());
}

TEST(CompileProject, StopsBeforeCompilingWithoutDeviceSaveOrDeviceData) {
  {
    CompileFixture f({"x = 1"}, -1, "Device?");
    EXPECT_EQ(CompileProject(*f.compiler).reason, StopReason::NoDevice);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "To specify Device");
    EXPECT_EQ(f.document.saves, 0);
  }
  {
    CompileFixture f({"x = 1"});
    f.document.saveResult = SaveResult::Cancelled;
    CompileResult r = CompileProject(*f.compiler);
    EXPECT_EQ(r.reason, StopReason::SaveCancelled);
    EXPECT_FALSE(f.model->DocumentSaved);
    EXPECT_TRUE(f.Asm().empty());
  }
  {
    CompileFixture f({"x = 1"}, -1, "99X999");
    CompileResult r = CompileProject(*f.compiler);
    EXPECT_EQ(r.outcome, CompileOutcome::Stopped);
    EXPECT_EQ(r.reason, StopReason::DeviceLoadFailed);
    EXPECT_TRUE(f.Asm().empty());
  }
  {
    CompileFixture f({"x = 1"});
    EXPECT_EQ(CompileProject(*f.compiler, true).reason, StopReason::MarkedUnsaved);
    EXPECT_EQ(f.document.saves, 0);
  }
}

TEST(CompileProject, ProjectChecksPostErrorsAndI2cStaysOnInTheSettings) {
  CompileFixture f({"PORTB = .1"}, -1, "16F84A");
  f.model->OscillatorHz = "fast";
  f.model->SSp.IC2Enable = 1;  // no SDA and SCL pins, on a device without MSSP
  f.model->LcdSettings.Cek5[4] = 1;
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_EQ(f.diagnostics.lines,
            (Lines{" Attention frequency Oscillator Hz not planned", " Attention LCD not planned or planned with errors",
                   // The LCD page with its pins empty is the project check's one error: no pin set-up follows.
                   "I2C set up with a pin left empty", "Total errors = 3", "Total messages = 0"}));
  EXPECT_EQ(f.model->SSp.IC2Enable, 1);
}

// The start-up code assigns the I2C slave's address: one that is no byte is
// the project check's error at the line the code is written at, and nothing
// is assigned; a byte is loaded as the constant it is.
TEST(CompileProject, TheI2cSlaveAddressIsAByteOrTheProjectsErrorAtTheFirstStatement) {
  for (const int16_t address : {int16_t{300}, int16_t{0x42}}) {
    SCOPED_TRACE(address);
    CompileFixture f({"' an I2C slave", "DIM bv AS BYTE", "bv = .1"});
    f.model->SSp.IC2Enable = 1;
    f.model->SSp.SSPmode = 6;
    f.model->SSp.IC2devADDR = address;
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    const Lines program = f.asmText.Lines();
    const auto assigned = [&](const std::string& line) {
      return std::find(program.begin(), program.end(), line) != program.end();
    };
    if (address > 255) {
      // The start-up code is written at the first line after the leading comments.
      EXPECT_EQ(f.diagnostics.lines, (Lines{"1 - .300" + LoadText(62), "Total errors = 1", "Total messages = 0"}));
      EXPECT_FALSE(assigned("        movwf   WREG_I2C_DEVadd"));
    } else {
      EXPECT_EQ(f.diagnostics.lines, (Lines{"Total errors = 0", "Total messages = 0"}));
      EXPECT_TRUE(assigned("        movlw   0X42") && assigned("        movwf   WREG_I2C_DEVadd"));
    }
    EXPECT_TRUE(f.compiler->generatorPosts.empty());
  }
}

// A software I2C bus the project check refuses is off for that compile only:
// the saved setting stays on, and its pins keep the directions they have with
// the bus switched off (no pin is made an output for it).
TEST(CompileProject, RefusedSoftwareI2cLeavesTheSettingAndThePinDirections) {
  struct Row {
    const char *device, *scl, *sda;
  };
  for (const Row& row : {Row{"16F54", "PORTB,0", "PORTB,1"}, Row{"16F628A", "PORTB,1", "portb,1"}}) {
    SCOPED_TRACE(row.device);
    const auto compiled = [&](int16_t enable) {
      CompileFixture f({"DIM bv AS BYTE", "PUT 0x10, bv"}, -1, row.device);
      f.model->SSp.IC2Enable = enable;
      f.model->SSp.SSPmode = 8;
      f.model->SSp.IC2scl = row.scl;
      f.model->SSp.IC2sda = row.sda;
      EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
      EXPECT_EQ(f.model->SSp.IC2Enable, enable);
      return std::pair{f.compiler->records.ErrorCount - 1, f.model->PinDirection};
    };
    const auto [errors, directions] = compiled(1);
    EXPECT_EQ(errors, 2);  // the project's and the PUT's
    EXPECT_EQ(directions, compiled(0).second);
  }
}

TEST(CompileProject, ATimeTheOscillatorCannotCountIsTheChecksErrorAtItsLine) {
  // Without an oscillator frequency no delay counts the tone: SOUND's check
  // refuses it, and its emitter is not run.
  CompileFixture f({"DIM level AS BYTE", "SOUND RB0 1000 5000"});
  f.model->OscillatorHz = "fast";
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_EQ(f.diagnostics.lines,
            (Lines{" Attention frequency Oscillator Hz not planned", "1 - " + LoadText(35), "Total errors = 2",
                   "Total messages = 0"}));
  EXPECT_TRUE(f.compiler->generatorPosts.empty());
  EXPECT_EQ(f.model->compiler.ErrorCount, 3);
}

TEST(CompileProject, ProgressOncePerPercentAndALongSourceCompiledToItsLastLine) {
  for (long lines : {50L, 1000L}) {
    CompileFixture f(Lines(static_cast<std::size_t>(lines), "PORTB = .1"));
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    // One report per line (50) or per 10 lines (1000) in each pass; the bar
    // runs over both passes (the post-passes report on their own scale).
    const auto& h = f.progress.history;
    const long passReports = std::count_if(h.begin(), h.end(), [&](const auto& r) { return r.caption == LoadText(504) && r.total == 2 * lines; });
    EXPECT_EQ(passReports, 2 * std::min(lines, 100L)) << lines;
  }
  // A statement every tenth line: the program fits the chip, so the compile
  // reaches the last line.
  Lines big(10005, "");
  for (std::size_t i = 0; i < big.size(); i += 10) big[i] = "PORTB = .1";
  big.back() = "tx";
  CompileFixture f(big);
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_TRUE(f.model->compiler.SourceLines.empty());  // no line of the source is held afterwards
  EXPECT_EQ(f.diagnostics.lines[0], "10004 - tx The command has been changed, see the help");
}

TEST(CompileProject, DeclarationScanIgnoresTheCaseOfTheType) {
  CompileFixture f({"DIM a AS word", "DIM b AS Long", "DIM c(4) AS BYTE"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_TRUE(f.model->compiler.FeatureUse.UsesWordVariables);
  EXPECT_TRUE(f.model->compiler.FeatureUse.UsesLongVariables);
  EXPECT_TRUE(f.model->compiler.FeatureUse.UsesArrays);
  EXPECT_TRUE(f.model->compiler.FeatureUse.DeclaresWideVariables);
}

// A FUNCTION heading of a wider type is a declaration of that width before
// the work registers are declared.
TEST(CompileProject, FunctionHeadingWidensTheWorkRegisters) {
  CompileFixture f({"FUNCTION total (a AS BYTE) AS WORD", "END FUNCTION", "total = .1000"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_TRUE(f.model->compiler.FeatureUse.DeclaresWideVariables);
  const Lines& a = f.Asm();
  EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](const std::string& l) { return l.rfind("WREG1:.2\t", 0) == 0; }));
}

TEST(CompileProject, OnlyTheProjectsOwnIncludeFileIsDeletedAndIncluded) {
  CompileFixture f({"x = 1"});
  const auto stale = f.folder / "prog.inc";
  const auto other = f.folder / "prog.MPT.inc";
  std::ofstream(stale) << "old table\n";
  std::ofstream(other) << "keep\n";
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(IndexOf(f.Asm(), "#include \"prog.inc\""), -1);
}

TEST(DerivedProjectPath, ReplacesOnlyTheFinalExtension) {
  EXPECT_EQ(DerivedProjectPath("/p/a.MPT.d/prog.MPT", ".inc"), "/p/a.MPT.d/prog.inc");
  EXPECT_EQ(DerivedProjectPath("/p/prog.mpt", ".inc"), "/p/prog.inc");
  EXPECT_EQ(DerivedProjectPath("/p/prog", ".ASM"), "/p/prog.ASM");
  EXPECT_EQ(DerivedProjectPath("/p/prog.INC", ".inc"), "/p/prog.INC.inc");
  EXPECT_EQ(DerivedProjectPath("/p/prog.bas", "_macro.inc"), "/p/prog_macro.inc");
}

// One flag in another case is the same flag: the second handler never ran.
// Each second handler is an error and takes no entry; the SUBs below it do.
TEST(CompileProject, SecondHandlerOfOneFlagIsAnErrorAndTakesNoEntry) {
  CompileFixture f({"x = 1", "SUB TMR0IF", "END SUB", "SUB rcif", "SUB RCIF", "SUB TMR0IF", "SUB later",
                    "' SUB note", "END SUB"});
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  EXPECT_EQ(f.diagnostics.lines[0], "4 - RCIF Error SUB already used");
  EXPECT_EQ(f.diagnostics.lines[1], "5 - TMR0IF Error SUB already used");
  const auto& table = f.model->compiler.InterruptTable;
  EXPECT_EQ((std::vector<std::string>(table.begin(), table.begin() + 5)),
            (std::vector<std::string>{"", "TMR0IF", "rcif", "later", ""}));
}

namespace {

// Leaves open blocks behind when the passes start, as unbalanced emitters would.
class UnbalancedBlocks final : public CompileWindows {
 public:
  explicit UnbalancedBlocks(BlockStacks& b, int forCount, int doCount, int ifDepth)
      : blocks_(b), for_(forCount), do_(doCount), if_(ifDepth) {}
  void ShowAbortButton() override {
    blocks_.ForOpenCount = for_;
    blocks_.DoOpenCount = do_;
    blocks_.IfDepth = if_;
  }

 private:
  BlockStacks& blocks_;
  int for_, do_, if_;
};

}  // namespace

TEST(CompileProject, BalanceErrorsStandBeforeTheTotals) {
  struct Case {
    int forCount, doCount, ifDepth;
    Lines expected;
  };
  const Case cases[] = {
      {1, 0, 0, {" Number of instructions FOR greater of NEXT", "Total errors = 1", "Total messages = 0"}},
      {-1, -2, -1,
       {" Number of instructions NEXT greater of FOR", " Number of instructions LOOP greater of DO",
        "Total errors = 2", "Total messages = 0"}},
      {0, 1, 2,
       {" Number of instructions DO greater of LOOP", " Number of instructions IF greater of END IF",
        "Total errors = 2", "Total messages = 0"}},
  };
  for (const Case& k : cases) {
    CompileFixture f({"PORTB = .1"});
    UnbalancedBlocks windows(f.model->compiler.BlockStacks, k.forCount, k.doCount, k.ifDepth);
    Compiler compiler(*f.model, CompilerIo{f.asmText, f.diagnostics, f.progress, f.messages, f.document, f.clock,
                                           f.observer, windows, std::filesystem::path(VELDRANO_DATA_DIR)});
    ASSERT_EQ(CompileProject(compiler).outcome, CompileOutcome::Completed);
    EXPECT_EQ(f.diagnostics.lines, k.expected) << k.forCount << " " << k.doCount << " " << k.ifDepth;
  }
}

TEST(CompileProject, FailureInsideTheCompileIsAnErrorNotAnException) {
  // A window that fails when the passes begin stands for any step that throws.
  class FailingWindows final : public CompileWindows {
   public:
    void ShowAbortButton() override { throw std::runtime_error("window gone"); }
  } failing;
  CompileFixture f({"DIM x AS BYTE", "x = 1"});
  Compiler c(*f.model, CompilerIo{f.asmText, f.diagnostics, f.progress, f.messages, f.document, f.clock, f.observer,
                                  failing, std::filesystem::path(VELDRANO_DATA_DIR)});
  CompileResult r;
  ASSERT_NO_THROW(r = CompileProject(c));
  EXPECT_EQ(r.outcome, CompileOutcome::Stopped);
  EXPECT_EQ(r.reason, StopReason::Failed);
  EXPECT_GE(r.errorCount, 1);  // the assembler does not run
  ASSERT_FALSE(f.diagnostics.lines.empty());
  EXPECT_EQ(f.diagnostics.lines.back(), "Compile stopped: window gone");
}

// Origins the device file of the user names, checked as they are read: a bad
// one is a counted error naming the file, so the assembler never sees it.
TEST(CompileProject, DamagedOriginsFileIsACountedErrorNamingIt) {
  const std::filesystem::path config = common::testing::ScratchFolder("compile_origins_config");
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string before = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::filesystem::path file = config / "veldrano" / "DEV_ini" / "16F877A.ini";
  struct Case {
    const char* start;
    const char* high;
    Lines expected;
  };
  const std::string name = file.string();
  const std::string range = " is not a hexadecimal address of program memory, 0 to 1FFF";
  // The last address is an origin the check takes (the handler placed there
  // runs past the program memory: the size check's error, not this one).
  const Case cases[] = {
      {"PORTB,", "004", {"Vector origin Org_Start of " + name + ": \"PORTB,\"" + range}},
      {"000", "2000", {"Vector origin Org_High of " + name + ": \"2000\"" + range}},
      {"000", "", {"Vector origin Org_High of " + name + ": \"\"" + range}},
      {"0000", "1FFF", {}},
  };
  for (const Case& c : cases) {
    common::testing::WriteText(file, std::string("[Org]\nOrg_Start=") + c.start + "\nOrg_High=" + c.high + "\n");
    CompileFixture f({"' origins"});
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    Lines errors;
    for (const std::string& line : f.diagnostics.lines)
      if (line.rfind("Vector origin", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors, c.expected) << c.start << " " << c.high;
  }
  if (saved) ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}
