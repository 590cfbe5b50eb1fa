// Conditional assembly, WHILE loops, macros and the #define directives,
// assembled end to end.
#include <gtest/gtest.h>

#include "halvoren/run/language_fixture.h"
#include "halvoren/source/macro_table.h"

namespace halvoren {
namespace {

using testing::SourceRun;
using Words = std::vector<std::uint16_t>;

std::string Program(const std::string& body, const std::string& device = "16F84A") {
  return " processor " + device + "\n" + body + " end\n";
}

TEST(AsmConditionalTest, IfElseAndIfdef) {
  SourceRun r(Program(" if 0\n dw 1\n else\n dw 2\n endif\n"
                      "#define D 1\nE equ 1\nL\n ifdef D\n dw 3\n endif\n ifndef E\n dw 4\n #else\n dw 5\n #endif\n"
                      " .if L == 1\n dw 6\n .fi\n ifdef NONE\n dw 7\n endif\n"));
  EXPECT_EQ(r.Words(), (Words{2, 3, 5, 6}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmConditionalTest, ErrorsAndSkippedBlocks) {
  std::string deep;
  for (int i = 0; i < 17; ++i) deep += " if 0\n";
  for (int i = 0; i < 16; ++i) deep += " endif\n";
  SourceRun r(Program(" if 0\n else\n else\n endif\n if 0\n movlw undefined_name\n endif\n ifdef 123\n endif\n" + deep));
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Error[125] Illegal condition", "Error[121] Illegal label (123)",
                                                 "Error[125] Illegal condition (ENDIF)",
                                                 "Error[142] IFs nested too deep"}));
}

TEST(AsmWhileTest, LoopsRunTheirBodyAndEnd) {
  SourceRun r(Program("i set 0\n while i < 3\n dw i\ni set i+1\n endw\n"
                      "j set 0\n while j < 2\nk set 0\n while k < 2\n dw j*2+k\nk += 1\n endw\nj += 1\n endw\n"
                      " while 0\n dw 9\n endw\n while i == 3\ni set 4\n endw\n dw 8\n"));
  EXPECT_EQ(r.Words(), (Words{0, 1, 2, 0, 1, 2, 3, 8}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmWhileTest, EndwEndsAtTheOpcodeAsTheStatementReaderSees) {
  // ENDW directly followed by a comment closes the body; ENDWX does not.
  SourceRun r(Program("i set 0\n while i < 2\n dw i\ni set i + 1\n endw;next\n dw 7\n"
                      " while 0\nendwx set 1\n .endw\t; done\n dw 8\n"));
  EXPECT_EQ(r.Words(), (Words{0, 1, 7, 8}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmConditionalTest, EndInsideASkippedBlockIsSkipped) {
  SourceRun r(Program(" if 0\n end\n endif\n dw 5\n"));
  EXPECT_EQ(r.Words(), (Words{5}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmWhileTest, LimitsEndTheLoop) {
  // A condition that never changes ends at the iteration limit.
  SourceRun endless(Program(" while 1\n nop\n endw\n dw 7\n"));
  EXPECT_EQ(endless.errors, std::vector<std::string>{"Error[140] WHILE must terminate within 256 iterations"});
  EXPECT_EQ(endless.result.exitCode, 1);
  // So does one with an empty body, which nothing can change.
  for (const char* body : {"", "; only a comment\n"}) {
    SourceRun empty(Program(std::string("i set 0\n while i < 3\n") + body + " endw\n dw 7\n"));
    EXPECT_EQ(empty.errors, std::vector<std::string>{"Error[140] WHILE must terminate within 256 iterations"}) << body;
    EXPECT_EQ(empty.result.exitCode, 1) << body;
  }
  SourceRun emptyFalse(Program(" while 0\n endw\n dw 7\n"));
  EXPECT_TRUE(emptyFalse.errors.empty());
  EXPECT_EQ(emptyFalse.Words(), Words{7});

  std::string body;
  for (int i = 0; i < 101; ++i) body += " nop\n";
  SourceRun tooLong(Program(" while 1\n" + body + " endw\n dw 1\n"));
  EXPECT_EQ(tooLong.errors, std::vector<std::string>{"Error[139] Maximum of 100 lines inside WHILE-ENDW"});

  std::string nested = " processor 16F84A\n";
  for (int i = 0; i < 9; ++i) {
    const std::string w = "w" + std::to_string(i);
    nested += w + " set 1\n while " + w + "\n" + w + " set 0\n";
  }
  for (int i = 0; i < 9; ++i) nested += " endw\n";
  SourceRun deep(nested + " end\n");
  EXPECT_TRUE(deep.HasError("Error[141]"));

  SourceRun open(" processor 16F84A\n while 1\n nop\n");
  EXPECT_TRUE(open.HasError("Error[129] Expected (ENDW)"));
  // An IF left open in the body does not keep the loop running for ever.
  SourceRun unclosed(Program("i set 0\n while i < 2\ni set i + 1\n if 0\n endw\n dw 5\n"));
  EXPECT_EQ(unclosed.result.exitCode, 1);
}

TEST(AsmMacroTest, ExpansionLocalsAndRecursion) {
  SourceRun r(Program("m macro n\n local lab\nlab dw n, lab\n endm\n m 1\n m 2\n"
                      "r macro a, b\n dw a\n if a > 1\n r a-1, b\n endif\n dw a, b\n endm\n r 3, 7\n"
                      "x macro\n dw 1\n if 1\n exitm\n endif\n dw 2\n endm\n x\n dw 9\n"));
  EXPECT_EQ(r.Words(), (Words{1, 0, 2, 2, 3, 2, 1, 1, 7, 2, 7, 3, 7, 1, 9}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmMacroTest, DefinitionErrors) {
  SourceRun r(Program("m macro a, b, c\n dw 1\n endm\nm macro\n endm\n macro\n endm\n m 1, 2\n exitm\n"
                      "#define A 1\n#define A 2\n dw A\n#undefine A\n#undefine A\n#define F(x)\n"));
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "Warning[206] Found call to macro in column 1.", "Error[136] Duplicate macro name (m)", "Error[145] Unmatched ENDM",
                          "Error[135] Macro name missing", "Error[145] Unmatched ENDM",
                          "Error[128] Missing argument(s)", "Error[146] Unmatched EXITM",
                          "Error[115] Duplicate label (\"A\" or redefining symbol that cannot be redefined)",
                          "Warning[201] Symbol not previously defined (A)", "Error[128] Missing argument(s)"}));
}

TEST(AsmMacroTest, UndefineKeepsTheOtherDefines) {
  SourceRun r(Program("#define A 1\n#define B 2\n#define C 3\n#undefine A\n dw B, C\n#define A 4\n dw A\n"
                      "#undefine C\n dw A, B\n#undefine B\n#define C 5\n dw A, C\n"));
  EXPECT_EQ(r.Words(), (Words{2, 3, 4, 4, 2, 4, 5}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmMacroTest, TablesAndLineTests) {
  EXPECT_EQ(ParseParameterList("a,,b"), std::vector<std::string>{"a"});
  EXPECT_EQ(ParseParameterList(" a , b "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(CountArguments(""), 0);
  EXPECT_EQ(CountArguments("\"a,b\", 'c', d"), 3);
  for (const char* endm : {"endm", "   ENDM ; c", " endm x"}) EXPECT_TRUE(IsEndmLine(endm)) << endm;
  for (const char* body : {" ENDMX", "lbl endm", " ; endm"}) EXPECT_FALSE(IsEndmLine(body)) << body;
}

}  // namespace
}  // namespace halvoren
