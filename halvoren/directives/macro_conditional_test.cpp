// Conditional assembly, WHILE loops, macros and the #define directives,
// assembled end to end.
#include <gtest/gtest.h>

#include "halvoren/run/language_fixture.h"
#include "halvoren/source/macro_table.h"

namespace halvoren {
namespace {

using testing::SourceRun;
using Words = std::vector<std::uint16_t>;

// Body lines need a leading blank unless they start with a label or a `#` directive, since column
// 1 is where names go.
std::string Program(const std::string& body, const std::string& device = "16F84A") {
  return " processor " + device + "\n" + body + " end\n";
}

TEST(AsmConditionalTest, IfElseAndIfdef) {
  // L is 1 because only `dw 2` has been placed before it, so the `.if L == 1` block is assembled.
  // The mixed spellings check that `#` and `.` forms work alongside the plain ones.
  SourceRun r(Program(" if 0\n dw 1\n else\n dw 2\n endif\n"
                      "#define D 1\nE equ 1\nL\n ifdef D\n dw 3\n endif\n ifndef E\n dw 4\n #else\n dw 5\n #endif\n"
                      " .if L == 1\n dw 6\n .fi\n ifdef NONE\n dw 7\n endif\n"));
  EXPECT_EQ(r.Words(), (Words{2, 3, 5, 6}));
  // The `errors[0]` part is evaluated only if the expectation fails, so it does not read from an
  // empty vector on success.
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmConditionalTest, ErrorsAndSkippedBlocks) {
  // The second ELSE gives the first error, and the undefined name in the skipped block gives none.
  // The refused `ifdef 123` brings two: one for its label and one for the ENDIF that follows it.
  SourceRun r(Program(" if 0\n else\n else\n endif\n if 0\n movlw undefined_name\n endif\n ifdef 123\n endif\n"));
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Error[125] Illegal condition", "Error[121] Illegal label (123)",
                                                 "Error[125] Illegal condition (ENDIF)"}));
}

// IFs nest 16 deep. An IF past that is one Error[142]: its block, with its
// ELSE and the IFs inside it, is skipped up to its own ENDIF, and the levels
// around it go on as written.
TEST(AsmConditionalTest, AnIfPastTheDepthIsOneErrorAndItsBlockIsSkipped) {
  const std::string deep = "Error[142] IFs nested too deep";
  const struct {
    int depth;  // IF 1 levels around the inner lines
    std::string inner;
    std::vector<std::string> errors;
    bool innerPlaced;  // the inner lines' "dw 0"
  } cases[] = {
      {16, " dw 0\n", {}, true},
      {17, " dw 0\n", {deep}, false},
      {15, " ifdef NONE\n dw 0\n endif\n", {}, false},
      {16, " ifdef NONE\n dw 0\n else\n dw 0\n endif\n", {deep}, false},
      {16, " if 0\n dw 0\n else\n if 1\n if 1\n dw 0\n endif\n endif\n else\n endif\n", {deep}, false},
      {20, " dw 0\n", {deep}, false},
      {16, " #ifndef NONE\n dw 0\n #else\n dw 0\n #endif\n", {deep}, false},
      {16, " IF 1\n ELSE\n ELSE\n dw 0\n ENDIF\n", {deep}, false},  // no Error[125] for its second ELSE
      {15, " if 0\n if 1\n dw 0\n endif\n endif\n", {deep}, false},  // said inside a skipped block too
      {16, "m macro\n if 1\n dw 0\n endif\n endm\n m\n", {deep}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    // After its k-th ENDIF, "dw k": placed once at most 16 levels stay open.
    std::string text;
    // Opens the outer levels with true conditions, so nothing but the depth limit and the inner
    // lines can keep a word from being placed.
    for (int i = 0; i < c.depth; ++i) text += " if 1\n";
    text += c.inner;
    std::vector<int> placed;
    if (c.innerPlaced) placed.push_back(0);
    for (int k = 1; k <= c.depth; ++k) {
      text += " endif\n dw " + std::to_string(k) + "\n";
      // After the k-th ENDIF, depth - k levels are still open. At depth 20, words 1 to 3 fall
      // inside 19, 18 and 17 levels and are skipped, and word 4, at 16 levels, is the first one
      // placed.
      if (c.depth - k <= 16) placed.push_back(k);
    }
    // The decimal radix matters once k reaches 10: `dw 16` has to place 16, not 0x16.
    SourceRun r(Program(text), "/q /rdec");
    EXPECT_EQ(r.errors, c.errors);
    std::vector<int> listed;  // the words the listing shows placed
    // A placed line starts with a four-digit address and three blanks, so its word is the four hex
    // digits at offset 7. Skipped lines start with a blank and are passed over.
    for (const std::string& line : common::SplitLines(*common::ReadFileBytes(r.dir.path / "T.LST")))
      if (line.size() > 12 && line.find(" dw ") != std::string::npos && line[0] != ' ')
        listed.push_back(std::stoi(line.substr(7, 4), nullptr, 16));
    EXPECT_EQ(listed, placed);
  }
}

TEST(AsmWhileTest, LoopsRunTheirBodyAndEnd) {
  // The inner loop restarts k on each outer turn, so `j*2+k` runs through 0, 1, 2, 3. The first
  // loop leaves i at 3, which lets `while i == 3` run once before its body makes the condition
  // false. The `while 0` body places nothing.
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
  // The 7 shows that `endw;next` closed the first loop, and the 8 that `.endw` with a comment
  // closed the second. `endwx` was only a label in a skipped body.
  EXPECT_EQ(r.Words(), (Words{0, 1, 7, 8}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmConditionalTest, EndInsideASkippedBlockIsSkipped) {
  // END is among the directives let through a closed gate, so it is dispatched even here and must
  // not end the program. The 5 shows that assembly went on.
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
    // With nothing in the body to change i, the condition stays true and only the iteration limit
    // can stop the loop. A comment line alone makes no difference.
    SourceRun empty(Program(std::string("i set 0\n while i < 3\n") + body + " endw\n dw 7\n"));
    EXPECT_EQ(empty.errors, std::vector<std::string>{"Error[140] WHILE must terminate within 256 iterations"}) << body;
    EXPECT_EQ(empty.result.exitCode, 1) << body;
  }
  // An empty body is no error in itself: with a false condition the loop is passed over and the
  // next word is placed.
  SourceRun emptyFalse(Program(" while 0\n endw\n dw 7\n"));
  EXPECT_TRUE(emptyFalse.errors.empty());
  EXPECT_EQ(emptyFalse.Words(), Words{7});

  std::string body;
  // One line more than the limit of 100.
  for (int i = 0; i < 101; ++i) body += " nop\n";
  SourceRun tooLong(Program(" while 1\n" + body + " endw\n dw 1\n"));
  EXPECT_EQ(tooLong.errors, std::vector<std::string>{"Error[139] Maximum of 100 lines inside WHILE-ENDW"});

  std::string nested = " processor 16F84A\n";
  // Each body clears its own condition, so no loop here could reach the iteration limit. What is
  // left to fail is the nesting of nine levels.
  for (int i = 0; i < 9; ++i) {
    const std::string w = "w" + std::to_string(i);
    nested += w + " set 1\n while " + w + "\n" + w + " set 0\n";
  }
  for (int i = 0; i < 9; ++i) nested += " endw\n";
  SourceRun deep(nested + " end\n");
  EXPECT_TRUE(deep.HasError("Error[141]"));

  // Written without Program because the source has to stop inside the loop, with neither ENDW nor
  // END.
  SourceRun open(" processor 16F84A\n while 1\n nop\n");
  EXPECT_TRUE(open.HasError("Error[129] Expected (ENDW)"));
  // An IF left open in the body does not keep the loop running for ever.
  SourceRun unclosed(Program("i set 0\n while i < 2\ni set i + 1\n if 0\n endw\n dw 5\n"));
  // What matters is that the run finishes at all and fails. The exact messages are left open.
  EXPECT_EQ(unclosed.result.exitCode, 1);
}

TEST(AsmMacroTest, ExpansionLocalsAndRecursion) {
  // `lab` is local, so the two calls of m get separate labels at 0 and 2, giving 1, 0 and 2, 2.
  // The recursive r places 3, 2, 1 on the way down and the pairs 1, 7, then 2, 7, then 3, 7 on the
  // way back, so each level keeps its own arguments. EXITM leaves x from inside an open IF, and
  // the 9 after the call shows that this level does not stay behind.
  SourceRun r(Program("m macro n\n local lab\nlab dw n, lab\n endm\n m 1\n m 2\n"
                      "r macro a, b\n dw a\n if a > 1\n r a-1, b\n endif\n dw a, b\n endm\n r 3, 7\n"
                      "x macro\n dw 1\n if 1\n exitm\n endif\n dw 2\n endm\n x\n dw 9\n"));
  EXPECT_EQ(r.Words(), (Words{1, 0, 2, 2, 3, 2, 1, 1, 7, 2, 7, 3, 7, 1, 9}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmMacroTest, DefinitionErrors) {
  // A refused macro definition records nothing, so its ENDM is reported as unmatched as well. That
  // is why the duplicate name and the missing name each bring a second error. The call with two
  // arguments for three parameters gives 128.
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
  // Removes the first define, then the last of the rest, then the older of two, and adds new ones
  // in between. The lookups after each step must find the remaining names with their own values.
  SourceRun r(Program("#define A 1\n#define B 2\n#define C 3\n#undefine A\n dw B, C\n#define A 4\n dw A\n"
                      "#undefine C\n dw A, B\n#undefine B\n#define C 5\n dw A, C\n"));
  EXPECT_EQ(r.Words(), (Words{2, 3, 4, 4, 2, 4, 5}));
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
}

TEST(AsmMacroTest, TablesAndLineTests) {
  // An empty name ends the parameter list, so `b` is lost here.
  EXPECT_EQ(ParseParameterList("a,,b"), std::vector<std::string>{"a"});
  EXPECT_EQ(ParseParameterList(" a , b "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(CountArguments(""), 0);
  // The comma inside the quotes does not separate arguments.
  EXPECT_EQ(CountArguments("\"a,b\", 'c', d"), 3);
  // ENDM must be the first word on the line, in either case, with or without leading blanks. A
  // label before it, a longer word or a comment sign in front makes the line an ordinary body
  // line.
  for (const char* endm : {"endm", "   ENDM ; c", " endm x"}) EXPECT_TRUE(IsEndmLine(endm)) << endm;
  for (const char* body : {" ENDMX", "lbl endm", " ; endm"}) EXPECT_FALSE(IsEndmLine(body)) << body;
}

}  // namespace
}  // namespace halvoren
