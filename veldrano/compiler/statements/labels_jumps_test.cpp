#include "veldrano/compiler/statements/labels_jumps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/statements/function_macros.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

// Runs one emitter on a source line with its tokens, after the statement's
// check has read them; returns the lines appended.
std::vector<std::string> Emit(CompileFixture& f, void (*emit)(Compiler&), const std::string& line,
                              std::initializer_list<const char*> tokens = {}) {
  Compiler& c = *f.compiler;
  c.CurrentLine = 4;
  c.SourceLine(4) = line;
  LineKeyForTests::Words(c).assign(kLineTokenCount, std::string());
  int i = 0;
  for (const char* t : tokens) LineKeyForTests::Words(c).at(i++) = t;
  // What the check says of the line is not kept: the emitter is judged alone.
  const std::size_t shown = f.diagnostics.lines.size();
  const int64_t errors = c.records.ErrorCount;
  CheckStatement(c);
  f.diagnostics.lines.resize(shown);
  c.records.ErrorCount = errors;
  const std::size_t before = f.Asm().size();
  emit(c);
  return std::vector<std::string>(f.Asm().begin() + static_cast<long>(before), f.Asm().end());
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

TEST(AsmLine, LaysOutMnemonicAndOperands) {
  const std::pair<const char*, const char*> cases[] = {
      {"ASM movlw 0x55", "        movlw\t0x55"},
      {"ASM nop", "        nop"},  // no blank after the mnemonic: the rest as it is
      {"ASM nop ", "        nop"},
      {"ASM bsf STATUS,0", "        bsf\t\tSTATUS,0"},
      {"ASM movlw   5 ; load", "        movlw\t5 ; load"},
      {"asm movlw 5", "        movlw\t5"},
      {"ASM clrw", "        clrw"},
      {"ASM", "        "},
  };
  for (const auto& [line, expected] : cases) {
    CompileFixture f;
    EXPECT_EQ(Emit(f, EmitAsmLine, line, {"ASM"}), std::vector<std::string>{expected}) << line;
  }
}

TEST(AsmLine, SplitsItsOwnCopyAndLeavesTheLineTokensAlone) {
  CompileFixture f;
  EXPECT_EQ(Emit(f, EmitAsmLine, "ASM movlw   5", {"ASM"}), std::vector<std::string>{"        movlw\t5"});
  EXPECT_EQ(LineKeyForTests::Words(*f.compiler).at(0), "ASM");
  EXPECT_EQ(LineKeyForTests::Words(*f.compiler).at(1), "");
}

TEST(Jumps, CallGotoReturnAndLabelKeepTheNameAsWritten) {
  CompileFixture f;
  EXPECT_EQ(Emit(f, EmitCall, "CALL Blink", {"CALL", "Blink"}),
            std::vector<std::string>{"        call    LABEL_Blink"});
  EXPECT_EQ(Emit(f, EmitGoto, "GOTO blink", {"GOTO", "blink", "x"}),
            std::vector<std::string>{"        goto    LABEL_blink"});
  EXPECT_EQ(Emit(f, EmitReturn, "RETURN", {"RETURN"}), std::vector<std::string>{"        return  "});
  EXPECT_EQ(Emit(f, EmitLabel, "Blink:", {"Blink:"}), std::vector<std::string>{"LABEL_Blink"});
  EXPECT_EQ(LineKeyForTests::Words(*f.compiler).at(0), "Blink:");  // the line stays as written
  EXPECT_TRUE(f.diagnostics.lines.empty());
}

TEST(Jumps, LabelWithAStatementAfterItKeepsTheLabelAndSaysTheRestWasIgnored) {
  CompileFixture f;
  EXPECT_EQ(Emit(f, EmitLabel, "loop1: INC x", {"loop1:", "INC", "x"}), std::vector<std::string>{"LABEL_loop1"});
  ASSERT_EQ(f.diagnostics.lines.size(), 1u);
  EXPECT_EQ(f.diagnostics.lines[0], "4 - INC x : ignored after the label loop1");
  EXPECT_EQ(f.model->compiler.MessageCount, 1);
  EXPECT_EQ(f.model->compiler.ErrorCount, 0);
  // A comment after the label is no statement; an assignment is compiled
  // as a statement of its own.
  for (const char* line : {"loop2: ' wait here", "loop2: x = 5", "loop2:\tx = 'A' ' set"}) {
    CompileFixture g;
    Emit(g, EmitLabel, line, {"loop2:"});
    EXPECT_TRUE(g.diagnostics.lines.empty()) << line;
  }
}

TEST(Jumps, CompiledProgramHoldsTheUserLabelsAndJumps) {
  CompileFixture f({"DIM x AS BYTE", "top:", "x = 0x01", "CALL top", "GOTO top", "ASM nop", "' note", "RETURN"});
  const CompileResult r = CompileProject(*f.compiler, false);
  ASSERT_EQ(r.outcome, CompileOutcome::Completed);
  EXPECT_EQ(r.errorCount, 1) << ::testing::PrintToString(f.diagnostics.lines);
  const auto& a = f.Asm();
  for (const char* line : {"LABEL_top", "        call    LABEL_top", "        goto    LABEL_top", "        nop",
                           "; note", "        return  "})
    EXPECT_TRUE(Has(a, line)) << line;
  EXPECT_FALSE(Has(a, ";ASM nop"));
}

TEST(LabelClashes, UserNamesOnCompilerLabelsAreCountedErrors) {
  // INTF's handler label and a numbered label of the compiler collide with
  // the user's names; "mine" does not. The label line "0:" is the one error
  // of its name: the CALL to it adds none.
  CompileFixture f({"DIM x AS BYTE", "mine:", "GOTO INTF", "CALL 0", "x = 0x01", "0:", "GOTO mine", "SUB INTF",
                    "x = 0x02", "END SUB"});
  f.model->InterruptEnabled[0] = 1;
  f.model->AnyInterruptEnabled = true;
  CompileProject(*f.compiler, false);
  Compiler& c = *f.compiler;
  c.out.Line("LABEL_0");  // a numbered label such as a routine's end
  const int64_t before = f.model->compiler.ErrorCount;
  ReportLabelClashes(c, c.EditorLineCount());
  EXPECT_EQ(f.model->compiler.ErrorCount - before, 2);
  const auto& d = f.diagnostics.lines;
  EXPECT_TRUE(Has(d, "2 - INTF : LABEL_INTF is a label of the compiler"));
  EXPECT_FALSE(Has(d, "3 - 0 : LABEL_0 is a label of the compiler"));
  EXPECT_TRUE(Has(d, "5 - 0 : LABEL_0 is a label of the compiler"));
}

// A variable whose name the generated program also gives a routine or label is
// refused at its DIM; a variable of the LABEL family is refused before it is
// placed, so the user's label of that name stays the user's.
TEST(LabelClashes, VariablesNamedLikeTheCompilersLabelsAreCountedErrorsAtTheirDim) {
  CompileFixture f({"DIM va AS BYTE", "DIM High_Int AS BYTE", "DIM LABEL_top AS BYTE", "top:", "va = va * .3",
                    "GOTO top"});
  const CompileResult r = CompileProject(*f.compiler, false);
  EXPECT_EQ(r.errorCount, 2) << ::testing::PrintToString(f.diagnostics.lines);
  EXPECT_TRUE(Has(f.diagnostics.lines, "2 - LABEL_top Name labels reserved to the compiler"));
  Compiler& c = *f.compiler;
  c.out.Line("High_Int");  // the interrupt routine, in a build with interrupts
  const int64_t before = f.model->compiler.ErrorCount;
  ReportLabelClashes(c, c.EditorLineCount());
  EXPECT_EQ(f.model->compiler.ErrorCount - before, 1);
  EXPECT_TRUE(Has(f.diagnostics.lines, "1 - High_Int Name labels reserved to the compiler"));
}

// A FUNCTION's lines write nothing, so its END FUNCTION closes the block
// and writes nothing either.
TEST(FunctionMacros, EndFunctionClosesTheBlockAndWritesNothing) {
  CompileFixture f;
  Compiler& c = *f.compiler;
  c.InFunctionBlock = true;
  const std::size_t before = f.Asm().size();
  EmitEndFunction(c);
  EXPECT_EQ(f.Asm().size(), before);
  EXPECT_FALSE(c.InFunctionBlock);
}

TEST(FunctionMacros, FunctionBlockOfASourceGeneratesNothing) {
  CompileFixture f({"DIM x AS BYTE", "FUNCTION Sum a b AS BYTE", "x = 0x07", "END FUNCTION", "x = 0x01"});
  const CompileResult r = CompileProject(*f.compiler, false);
  ASSERT_EQ(r.outcome, CompileOutcome::Completed);
  const auto& a = f.Asm();
  EXPECT_EQ(r.errorCount, 1) << ::testing::PrintToString(f.diagnostics.lines);
  // Only x = 0x01 stores into x; the block leaves no macro header and no copy.
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& l) { return l.find("movwf   x") != std::string::npos; }),
            1);
  EXPECT_FALSE(std::any_of(a.begin(), a.end(), [](const std::string& l) {
    return l.find("F_@") != std::string::npos || l.find("0x07") != std::string::npos;
  }));
  EXPECT_EQ(FindFunction(*f.compiler, "Sum"), kNoFunction);
}
