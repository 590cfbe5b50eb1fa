// A program that fills the program memory to its last word builds, assembles
// and runs; one word more is one compile error that names both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/program_size.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/compiler/verify/program_check.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

using Lines = std::vector<std::string>;
using testing::CompileFixture;

// `fill` NOPs ahead of the statements that mark the end.
Lines FilledProgram(long fill) {
  Lines program = {"DIM x AS BYTE", "x = .0"};
  for (long i = 0; i < fill; ++i) program.push_back("ASM nop");
  program.insert(program.end(), {"x = .7", "fin:", "GOTO fin"});
  return program;
}

// The same words placed by macros of the program's own: 64 by a macro that
// uses another 16 times, 4 by that one with its argument, its IF and ELSE,
// the rest by NOPs.
Lines MacroFilledProgram(long fill) {
  Lines program = {"DIM x AS BYTE", "ASM four MACRO k", "ASM IF k > 0", "ASM nop",  "ASM ELSE",
                   "ASM nop",       "ASM nop",          "ASM ENDIF",    "ASM nop",  "ASM nop",
                   "ASM nop",       "ASM ENDM",         "ASM wide MACRO"};
  program.insert(program.end(), 16, "ASM four 1");
  program.insert(program.end(), {"ASM ENDM", "x = .0"});
  program.insert(program.end(), static_cast<std::size_t>(fill / 64), "ASM wide");
  program.insert(program.end(), static_cast<std::size_t>(fill % 64 / 4), "ASM four .1");
  program.insert(program.end(), static_cast<std::size_t>(fill % 4), "ASM nop");
  // A macro's call right above the last write with any fill: the bank is
  // selected again after it, the same words in every program.
  program.insert(program.end(), {"ASM four .1", "x = .7", "fin:", "GOTO fin"});
  return program;
}

long WordsNeeded(CompileFixture& f) {
  ProgramTarget target;
  target.core = IsQor18Device(f.model->DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  target.pageSelectWords = f.model->device.PageSelectInstructions;
  target.bankSelectWords = f.model->device.BankSelectInstructions;
  target.includedMacros = f.compiler->writtenArrayMacros;
  return ProgramWordsNeeded(f.Asm(), target, ProgramWordsAvailable(*f.compiler));
}

TEST(ProgramSize, TheLastWordFitsAndOneMoreIsOneError) {
  const struct {
    std::string device;
    long words;  // of program memory the program may fill
  } chips[] = {{"16F877A", 8192}, {"18F452", 16384}, {"16F84A", 1024}, {"12F675", 1023}};
  const struct {
    const char* name;
    Lines (*program)(long fill);
  } fillers[] = {{"nops", FilledProgram}, {"macros", MacroFilledProgram}};
  for (const auto& [device, words] : chips) {
    for (const auto& [name, filled] : fillers) {
      SCOPED_TRACE(device + " " + name);
      CompileFixture empty(filled(0), -1, device);
      CompileProject(*empty.compiler);
      ASSERT_EQ(empty.compiler->records.ErrorCount, 1);  // the total line alone
      const long available = ProgramWordsAvailable(*empty.compiler);
      EXPECT_EQ(available, words);
      const long fill = available - WordsNeeded(empty);
      ASSERT_GT(fill, 0);

      // Full to the last word: the assembler takes it and it runs to its end.
      CompileFixture full(filled(fill), -1, device);
      CompileProject(*full.compiler);
      EXPECT_EQ(full.compiler->records.ErrorCount, 1);
      EXPECT_EQ(WordsNeeded(full), available);
      qorsim::BasicProgram run = testing::RunProgramTo("program_size_run", filled(fill), device,
                                                       std::string("full_") + name, "LABEL_fin", 200000);
      ASSERT_TRUE(run.sim);
      EXPECT_EQ(qorsim::VariableValue(*run.sim, qorsim::CblockAddresses(run.asmLines), "x"), 7u);

      // One word more: one error, before the total, and the build goes no further.
      CompileFixture over(filled(fill + 1), -1, device);
      const CompileResult result = CompileProject(*over.compiler);
      EXPECT_EQ(result.outcome, CompileOutcome::Completed);
      EXPECT_EQ(result.errorCount, 2);
      const Lines expected = {" Program memory not sufficient: the program needs " + std::to_string(available + 1) +
                                  " words, the " + device + " has " + std::to_string(available),
                              "Total errors = 1", "Total messages = 0"};
      EXPECT_EQ(over.diagnostics.lines, expected);
    }
  }
}

// Macros that use macros, each the next six times, eight deep: too many
// words for the chip, counted whole though the passes do not expand them.
TEST(ProgramSize, ABroadChainOfMacrosIsCountedWhole) {
  Lines source = {"DIM x AS BYTE", "x = .0", "ASM m0 MACRO", "ASM incf x,f", "ASM ENDM"};
  for (int k = 1; k <= 8; ++k) {
    source.push_back("ASM m" + std::to_string(k) + " MACRO");
    source.insert(source.end(), 6, "ASM m" + std::to_string(k - 1));
    source.push_back("ASM ENDM");
  }
  source.insert(source.end(), {"fin:", "GOTO fin"});
  CompileFixture empty(source, -1, "16F877A");
  CompileProject(*empty.compiler);
  ASSERT_EQ(empty.compiler->records.ErrorCount, 1);
  const long base = WordsNeeded(empty);
  source.insert(source.end() - 2, "ASM m8");
  CompileFixture f(source, -1, "16F877A");
  CompileProject(*f.compiler);
  const Lines expected = {" Program memory not sufficient: the program needs " + std::to_string(base + 1679616) +
                              " words, the 16F877A has 8192",
                          "Total errors = 1", "Total messages = 0"};
  EXPECT_EQ(f.diagnostics.lines, expected);
}

// A source many times too large for the device is refused with the one
// error, as soon as the lines written show it: the compile holds a few times
// the device's words in lines, whatever the source's length.
TEST(ProgramSize, AFarTooLargeSourceStopsOnceItCannotFit) {
  const struct {
    std::string device;
    long words;
  } chips[] = {{"16F84A", 1024}, {"16F877A", 8192}, {"18F452", 16384}};
  for (const auto& [device, words] : chips) {
    SCOPED_TRACE(device);
    Lines source = {"DIM a AS BYTE"};
    source.resize(static_cast<std::size_t>(10 * words), "a = a + .1");
    CompileFixture f(source, -1, device);
    const CompileResult result = CompileProject(*f.compiler);
    EXPECT_EQ(result.outcome, CompileOutcome::Completed);
    EXPECT_EQ(result.errorCount, 2);
    ASSERT_EQ(f.diagnostics.lines.size(), 3u);
    const std::string& error = f.diagnostics.lines[0];
    const std::string head = " Program memory not sufficient: the program needs at least ";
    const std::string tail = " words, the " + device + " has " + std::to_string(words);
    ASSERT_EQ(error.rfind(head, 0), 0u) << error;
    ASSERT_GT(error.size(), head.size() + tail.size());
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
    EXPECT_GT(std::stol(error.substr(head.size())), words);
    EXPECT_LT(f.asmText.Count(), static_cast<std::size_t>(5 * words));
  }
}

}  // namespace
}  // namespace veldrano::compiler
