#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/statements/statement_emitters.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

// A compiled empty program on `device` (device loaded), then SUB name, one
// body line and END SUB through EmitSub; returns the handler's lines.
std::vector<std::string> Handler(CompileFixture& f, const std::string& name) {
  CompileProject(*f.compiler, false);
  Compiler& c = *f.compiler;
  c.records.InterruptTable[5] = name;
  const std::size_t before = f.Asm().size();
  c.checked.subName = name;  // as the check of SUB reads it
  EmitSub(c);
  EXPECT_EQ(c.records.OpenSubIndex, 5);
  c.out.Line("BODY");
  EmitEndSub(c);
  EXPECT_EQ(c.records.OpenSubIndex, kNoOpenSub);
  return std::vector<std::string>(f.Asm().begin() + static_cast<long>(before), f.Asm().end());
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(SubHandler, PlainFlagIsClearedBeforeTheReturn) {
  CompileFixture f({"DIM x AS BYTE"});
  EXPECT_EQ(Handler(f, "INTF"), (Lines{"LABEL_INTF", "BODY", "        bcf     INTCON,1", "        return"}));
}

TEST(SubHandler, EnabledPeripheralSourceSetsPeieAgain) {
  CompileFixture f({"DIM x AS BYTE"});
  f.model->InterruptFlagBits[4] = "TMR1IF";
  f.model->InterruptEnabled[4] = 1;
  const Lines lines = Handler(f, "INTF");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "        bsf     INTCON,6");
  EXPECT_EQ(lines[4], "        return");
}

TEST(SubHandler, ComparatorFlagReadsTheComparatorFirst) {
  CompileFixture f({"DIM x AS BYTE"}, -1, "16F628A");
  const Lines lines = Handler(f, "CMIF");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "        MOVF    CMCON, 1");
  EXPECT_EQ(lines[3].rfind("        bcf     PIR1,6", 0), 0u);
}

TEST(SubHandler, TransmitHandlerRunsOnlyWhileEnabledAndClearsTheEnable) {
  CompileFixture f({"DIM x AS BYTE"});
  const Lines lines = Handler(f, "txif");
  EXPECT_EQ(lines, (Lines{"LABEL_txif", "        btfss   PIE1,4", "        RETURN", "BODY", "        bcf     PIE1,4",
                          "        return"}));
}

TEST(SubHandler, EndSubWithNoSubOpenWritesNothing) {
  CompileFixture f({"DIM x AS BYTE"});
  CompileProject(*f.compiler, false);
  Compiler& c = *f.compiler;
  EXPECT_EQ(c.records.OpenSubIndex, kNoOpenSub);
  const std::size_t before = f.Asm().size();
  EmitEndSub(c);
  EXPECT_EQ(f.Asm().size(), before);
}

// A SUB must name an interrupt flag: a pin, a BIT variable or a bit of a
// register that raises no interrupt would never be called. Each is refused
// at its line with 45; a flag passes.
TEST(SubHandler, NamesThatAreNoInterruptFlagAreRefusedAtTheirLine) {
  for (const char* device : {"16F877A", "18F452", "12F675"}) {
    SCOPED_TRACE(device);
    const std::string pin = std::string(device) == "12F675" ? "GP0" : "RB0";
    CompileFixture f({"DIM ready AS BIT", "SUB " + pin, "END SUB", "SUB ready", "END SUB", "SUB GIE", "END SUB",
                      "SUB T0IF", "END SUB"},
                     -1, device);
    f.model->InterruptFlagBits[0] = "TMR0IF";
    f.model->InterruptEnabled[0] = 1;
    f.model->AnyInterruptEnabled = true;
    CompileProject(*f.compiler);
    Lines refused;
    for (const std::string& line : f.diagnostics.lines)
      if (line.find("Variable Bit not defined") != std::string::npos) refused.push_back(line);
    EXPECT_EQ(refused, (Lines{"1 - " + pin + " Variable Bit not defined", "3 - ready Variable Bit not defined",
                              "5 - GIE Variable Bit not defined"}));
  }
}

// A SUB refused for its name is one error in a project without interrupts:
// no notice that none is enabled, and its END SUB closes it quietly. An END
// SUB with nothing open is still refused.
TEST(SubHandler, ARefusedSubIsOneErrorAndItsEndSubClosesIt) {
  CompileFixture f({"DIM x AS BYTE", "SUB RB0", "INC x", "END SUB", "END SUB", "SUB xx", "END SUB"}, -1, "16F877A");
  CompileProject(*f.compiler);
  Lines numbered;
  for (const std::string& line : f.diagnostics.lines)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(" - ") != std::string::npos)
      numbered.push_back(line);
  std::sort(numbered.begin(), numbered.end());
  EXPECT_EQ(numbered, (Lines{"1 - RB0 Variable Bit not defined", "4 -  Error END SUB without SUB",
                             "5 - xx Variable Bit not defined"}));
}
