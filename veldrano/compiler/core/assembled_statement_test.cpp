// The one label rule: a line's first word is a label unless the assembler
// reads it as an opcode, wherever it stands; the program items read labels,
// macros and instruction starts by it.
#include "veldrano/compiler/core/assembled_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/core/program_items.h"

namespace {

using namespace veldrano::compiler;

TEST(AssembledStatement, FirstWordIsALabelUnlessAnOpcode) {
  const auto isMacro = [](const std::string& name) { return name == "SETBK"; };
  const struct {
    const char* line;
    const char* label;
    const char* mnemonic;
  } rows[] = {
      {"        there:\tmovlw .5", "there", "MOVLW"},
      {"        there\tmovlw .5", "there", "MOVLW"},
      {"        there:movlw .5", "there", "MOVLW"},
      {"        there", "there", ""},
      {"        there:", "there", ""},
      {"there", "there", ""},
      {"LABEL_loop", "LABEL_loop", ""},
      {"        selbk\tmacro", "selbk", "MACRO"},
      {"        setbk\tmacro", "", "SETBK"},  // a defined macro called, as the assembler reads it
      {"        selof\tMACRO reg", "selof", "MACRO"},
      {"        setbk", "", "SETBK"},               // a macro defined above
      {"        Mov@L   Table,x,y,z", "", "MOV@L"},  // the compiler's, from an included file
      {"Get@Tab MACRO   Table,OffSet", "Get@Tab", "MACRO"},
      {"        banksel TRISB", "", "BANKSEL"},
      {"        PAGESEL LABEL_x", "", "PAGESEL"},
      {"        ENDM", "", "ENDM"},
      {"ENDM", "", "ENDM"},
      {"movlw 5", "", "MOVLW"},                       // an instruction in the first column
      {"k       EQU     5", "k", "EQU"},
      {"        local\tover", "", "LOCAL"},
      {"        ; there", "", ""},
      {"#define X 1", "", "#DEFINE"},
  };
  for (const auto& r : rows) {
    const AsmStatement s = AssembledStatement(r.line, CoreWidth::Bits14, isMacro);
    EXPECT_EQ(s.label, r.label) << r.line;
    EXPECT_EQ(s.mnemonic, r.mnemonic) << r.line;
  }
  EXPECT_EQ(AssembledStatement("        there:\tmovlw .5 ; c", CoreWidth::Bits14).operands, std::vector<std::string>{".5"});
}

// An ASM line's macro (indented, as the ASM statement writes it) is sized by
// its body, which places no code where it stands; a label after the first
// column stands on the item below; each word of a BANKSEL and each
// instruction of a macro's expansion is an instruction start.
TEST(ProgramItemsByTheLabelRule, MacrosLabelsAndInstructionStarts) {
  ProgramTarget target;
  target.bankSelectWords = 2;
  const std::vector<std::string> lines = {
      "        inc2\tmacro",  "        incf\tx,f", "        incf\tx,f", "        endm",
      "        goto\t$+2",   "        banksel\tTRISB", "        there:\tinc2", "        nop"};
  const ProgramItems p = ReadProgramItems(lines, target);
  ASSERT_EQ(p.items.size(), 4u);
  EXPECT_EQ(p.items[0].line, 4u);
  EXPECT_EQ(p.items[1].words, 2);
  EXPECT_EQ(p.items[2].line, 6u);
  EXPECT_TRUE(p.items[2].macro);
  EXPECT_EQ(p.items[2].words, 2);
  EXPECT_EQ(p.items[3].address, 5);
  ASSERT_TRUE(p.labels.contains("there"));
  EXPECT_EQ(p.labels.at("there"), 2u);
  ASSERT_TRUE(p.insideAt.contains(2));
  EXPECT_EQ(p.insideAt.at(2).item, 1u);
  ASSERT_TRUE(p.insideAt.contains(4));
  EXPECT_EQ(p.insideAt.at(4).item, 2u);
  EXPECT_EQ(p.insideAt.at(4).offset, 1);
}

// Below an INCLUDE of the user's, a word of the user's that no definition
// makes an opcode may be a macro of the file: an item of a size not known,
// no label. The compiler's own labels and a label with a colon stay labels,
// and without the INCLUDE the word is a label.
TEST(ProgramItemsByTheLabelRule, WordBelowTheUsersIncludeMayBeItsMacro) {
  for (const bool included : {true, false}) {
    SCOPED_TRACE(included ? "included" : "no include");
    ProgramTarget target;
    target.userLine = [](std::size_t line) { return line != 2; };
    const std::vector<std::string> lines = {included ? "        include\t\"mine.inc\"" : "        nop",
                                            "        twice", "LABEL0", "        there:\tnop", "        nop"};
    const ProgramItems p = ReadProgramItems(lines, target);
    EXPECT_TRUE(p.labels.contains("LABEL0"));
    EXPECT_TRUE(p.labels.contains("there"));
    EXPECT_EQ(p.labels.contains("twice"), !included);
    ASSERT_EQ(p.items.size(), 3u);
    const CodeItem& item = p.items[included ? 0 : 1];  // the macro, or the labelled nop
    EXPECT_EQ(item.line, included ? 1u : 3u);
    EXPECT_EQ(item.sized, !included);
    // A jump from the first item to the last is placed only without the macro.
    EXPECT_EQ(InstructionAt(p, 0, p.items[2].address - p.items[0].address).has_value(), !included);
  }
}

}  // namespace
