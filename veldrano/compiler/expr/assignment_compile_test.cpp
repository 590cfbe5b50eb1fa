// Statements compiled from a BASIC source through the whole compile command.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/expr/expr_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

// The lines after the echo of `statement` up to the next echo or the closing
// jump, without the bank and page selections that the post-passes add.
Lines StatementLines(const Lines& program, const std::string& statement) {
  auto it = std::find(program.begin(), program.end(), ";" + statement);
  if (it == program.end()) return {"(no echo of " + statement + ")"};
  Lines lines;
  for (++it; it != program.end() && (it->empty() || (*it)[0] != ';'); ++it) {
    const std::string word = vb::UCase(vb::Trim(*it)).substr(0, 8);
    if (word.rfind("BANKSEL", 0) == 0 || word.rfind("PAGESEL", 0) == 0) continue;
    if (*it == "        goto    LABELmain") break;
    lines.push_back(*it);
  }
  return lines;
}

const Lines kSource = {"DIM x AS BYTE", "DIM wv AS WORD", "DIM bv AS BYTE", "DIM a(3) AS WORD", "DIM i AS BYTE",
                       "DIM led AS BIT", "x = .5", "wv = bv", "INC a(i)", "led = bv"};

struct Compiled {
  explicit Compiled(const std::string& device) : f(kSource, -1, device) { CompileProject(*f.compiler); }
  CompileFixture f;
};

TEST(AssignmentCompile, ByteFromLiteralAndWordFromByteInTheMainProgram) {
  Compiled q16("16F877A");
  EXPECT_EQ(StatementLines(q16.f.Asm(), "x = .5"), (Lines{"        movlw   0X5", "        movwf   x"}));
  EXPECT_EQ(StatementLines(q16.f.Asm(), "wv = bv"),
            (Lines{"        movf    bv,0", "        movwf   wv", "        clrf    wv+1"}));
  Compiled q18("18F452");
  EXPECT_EQ(StatementLines(q18.f.Asm(), "wv = bv"), (Lines{"        movff   bv,wv", "        clrf    wv+1"}));
}

// The element access itself is rewritten by the array pass; the carry into
// the high byte follows it.
TEST(AssignmentCompile, IncOfAWordElementWithAVariableIndexStepsToTheHighByte) {
  const std::pair<const char*, Lines> cases[] = {
      {"16F877A",
       {"        Btfss   Status,z", "        goto    Label_0", "        Bankisel a", "        INCF    FSR,1",
        "        INCF    INDF,1", "        bcf     STATUS,7", "Label_0"}},
      // The bank pass selects FSR0L's bank and adds the access operand.
      {"18F452",
       {"        Btfss   Status,z", "        goto    Label_0", "        INCF    FSR0L,1,1", "        INCF    INDF0,1",
        "Label_0"}},
  };
  for (const auto& [device, tail] : cases) {
    Compiled c(device);
    const Lines lines = StatementLines(c.f.Asm(), "INC a(i)");
    ASSERT_GT(lines.size(), tail.size()) << device;
    EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end()), tail) << device;
  }
}

TEST(AssignmentCompile, BitVariableGivenAByteIsRefused) {
  Compiled c("16F877A");
  EXPECT_TRUE(StatementLines(c.f.Asm(), "led = bv").empty());
  EXPECT_EQ(c.f.diagnostics.lines,
            (Lines{"9 -  Gimmick wrong condition for variable Bit led", "Total errors = 1", "Total messages = 0"}));
}

}  // namespace
