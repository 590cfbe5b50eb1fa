/*
 * Runs single statements through the splitter and checks the parts, the kind and the diagnostics
 * that result. The fixture selects a processor first, so that instruction names are known. Column
 * warnings are tested with the fixed format on and then off.
 */
#include "halvoren/source/statement_split.h"

#include <gtest/gtest.h>

#include "halvoren/run/test_fixture.h"

namespace halvoren {
namespace {

using testing::AssemblerFixture;

struct SplitFixture : AssemblerFixture {
  // Lines that the selection may produce are dropped, so the tests see only those of the splitter.
  SplitFixture() { Select("16F84A"); lines.clear(); }
  Statement st;
  bool Split(const std::string& text) {
    // Cleared on each call, so a check of `lines` covers the last statement only.
    lines.clear();
    return a.splitter.Split(text, st);
  }
};

TEST(AsmStatementSplitTest, LabelOpcodeOperandAndKinds) {
  SplitFixture f;
  ASSERT_TRUE(f.Split("LOOP: DECFSZ COUNT,F"));
  EXPECT_EQ(f.st.label, "LOOP");
  EXPECT_EQ(f.st.opcode, "DECFSZ");
  EXPECT_EQ(f.st.operand, "COUNT,F");
  EXPECT_EQ(f.st.kind, StatementKind::Instruction);
  ASSERT_TRUE(f.Split("COUNT += 2"));
  EXPECT_EQ(f.st.kind, StatementKind::Assignment);
  EXPECT_EQ(f.st.opcode, "+=");
  EXPECT_EQ(f.st.operand, "2");
  // No blank is needed before the operator, as a name ends at the first character that cannot
  // belong to it.
  ASSERT_TRUE(f.Split("COUNT++"));
  EXPECT_EQ(f.st.kind, StatementKind::Assignment);
  EXPECT_EQ(f.st.operand, "");
  ASSERT_TRUE(f.Split("ONLY"));
  EXPECT_EQ(f.st.kind, StatementKind::None);
  EXPECT_EQ(f.st.label, "ONLY");
  ASSERT_TRUE(f.Split(" org 0x10"));
  EXPECT_EQ(f.st.kind, StatementKind::Directive);
  EXPECT_EQ(f.st.operand, "0x10");
  ASSERT_TRUE(f.Split("X equ 3"));
  EXPECT_EQ(f.st.label, "X");
  EXPECT_EQ(f.st.kind, StatementKind::Directive);
  EXPECT_TRUE(f.lines.empty());
  ASSERT_TRUE(f.Split(""));
  EXPECT_EQ(f.st.kind, StatementKind::None);
}

TEST(AsmStatementSplitTest, ColumnWarningsAndErrors) {
  struct Case {
    const char* text;
    bool accepted;
    const char* line;  // first diagnostic, or "" for none
  };
  const Case cases[] = {
      {"NOP", true, "Warning[203]: Found opcode in column 1. (NOP)"},
      {"ORG 0", true, "Warning[205]: Found directive in column 1."},
      {"#define X 1", true, ""},
      {" LBL", true, "Warning[207]: Found label after column 1. (LBL)"},
      {"= 5", false, "Error[111]  : Missing symbol"},
      {"COUNT +=", false, "Error[128]  : Missing argument(s)"},
      {" MOVLW", false, "Error[128]  : Missing argument(s)"},
      {" CLRW 5", true, "Warning[211]: Extraneous arguments on the line."},
      {"LBL MOVLX 5", false, "Error[122]  : Illegal opcode (MOVLX)"},
      {"1abc", false, "Error[108]  : Illegal character (1)"},
      {"LBL $", false, "Error[108]  : Illegal character ($)"},
      {" ERRORLEVEL", false, "Error[128]  : Missing argument(s)"},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each case keeps settings and parts of one out of the next.
    SplitFixture f;
    EXPECT_EQ(f.Split(c.text), c.accepted) << c.text;
    if (*c.line) {
      ASSERT_FALSE(f.lines.empty()) << c.text;
      EXPECT_EQ(f.lines[0], c.line) << c.text;
    } else {
      EXPECT_TRUE(f.lines.empty()) << c.text;
    }
  }
  SplitFixture f;
  // The same NOP that warned in column 1 above passes silently once the fixed format is off.
  f.a.state.FixedFormat = 0;
  EXPECT_TRUE(f.Split("NOP"));
  EXPECT_TRUE(f.lines.empty());
}

TEST(AsmStatementSplitTest, LongLabelsAreCutWithAWarning) {
  SplitFixture f;
  const std::string label(40, 'L');
  ASSERT_TRUE(f.Split(label + " NOP"));
  EXPECT_EQ(f.st.label, std::string(32, 'L'));
  // The message carries all 40 characters while the label keeps 32. NOP is not in column 1 here,
  // so 208 stays the only warning.
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], "Warning[208]: Label truncated at 32 characters. (" + label + ")");
}

}  // namespace
}  // namespace halvoren
