// What a line is, decided by its words: an ASM line is the word ASM followed
// by a blank, a tab or the end; declarations are not echoed, other lines are,
// whatever their names hold; a label is defined once, on a line of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

bool Holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An instruction line of the program: indented, the mnemonic alone.
bool HoldsInstruction(const Lines& lines, const std::string& mnemonic) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    const std::size_t first = l.find_first_not_of(" \t");
    const std::size_t last = l.find_last_not_of(" \t");
    return first > 0 && first != std::string::npos && l.substr(first, last - first + 1) == mnemonic;
  });
}

struct Built {
  Lines asmLines;
  Lines diagnostics;
};

Built Compile(const Lines& source, const std::string& device) {
  CompileFixture f(source, -1, device);
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  return {f.Asm(), f.diagnostics.lines};
}

const char* const kDevices[] = {"16F877A", "18F452"};

}  // namespace

TEST(LineRules, AsmIsTheWordAsmFollowedByABlankATabOrTheEnd) {
  struct Case {
    const char* text;
    bool asmLine;
  };
  const Case cases[] = {{"ASM nop", true},   {"asm nop", true},  {"Asm\tnop", true}, {"  ASM nop", true},
                        {"ASM", true},       {"\tasm", true},    {"asmv = .3", false}, {"ASMX nop", false},
                        {"asm=5", false},    {"as nop", false},  {"", false},          {"x ASM nop", false}};
  for (const Case& k : cases) EXPECT_EQ(IsAsmLine(k.text), k.asmLine) << "[" << k.text << "]";
  EXPECT_EQ(AsmLineText("asm\tmovlw 3"), "movlw 3");
  EXPECT_EQ(AsmLineText("ASM"), "");
}

// A variable whose name begins with ASM is checked as any other.
TEST(LineRules, AVariableNamedAsmSomethingIsCheckedAsAnyOther) {
  for (const char* device : kDevices) {
    const Built b = Compile({"DIM asmv AS BYTE", "DIM other AS BYTE", "asmv = .300", "other = .300"}, device);
    const std::string other = "3 - .300" + LoadText(62);
    ASSERT_TRUE(Holds(b.diagnostics, other)) << device << ::testing::PrintToString(b.diagnostics);
    EXPECT_TRUE(Holds(b.diagnostics, "2 - .300" + LoadText(62))) << device << ::testing::PrintToString(b.diagnostics);
  }
}

// ASM lines in any case pass their instruction on without an echo; every
// other statement is echoed, a name holding DIM or FUNCTION too; DIM lines
// are not.
TEST(LineRules, AsmLinesAreNotEchoedAndOtherStatementsAreWhateverTheirNames) {
  for (const char* device : kDevices) {
    const Built b = Compile({"DIM dimmer AS BYTE", "DIM myfunction AS BYTE", "asm nop", "Asm\tclrwdt", "dimmer = .5",
                             "myfunction = dimmer"},
                            device);
    EXPECT_EQ(b.diagnostics, (Lines{"Total errors = 0", "Total messages = 0"})) << device;
    EXPECT_TRUE(Holds(b.asmLines, ";dimmer = .5")) << device;
    EXPECT_TRUE(Holds(b.asmLines, ";myfunction = dimmer")) << device;
    EXPECT_FALSE(Holds(b.asmLines, ";DIM dimmer AS BYTE")) << device;
    EXPECT_FALSE(Holds(b.asmLines, ";asm nop")) << device;
    EXPECT_TRUE(HoldsInstruction(b.asmLines, "nop")) << device;
    EXPECT_TRUE(HoldsInstruction(b.asmLines, "clrwdt")) << device;
  }
}

TEST(LineRules, ALabelDefinedTwiceIsRefusedAtItsSecondLine) {
  for (const char* device : kDevices) {
    const Built b = Compile({"DIM x AS BYTE", "top:", "x = .1", "top:", "GOTO top"}, device);
    EXPECT_EQ(b.diagnostics, (Lines{"3 - top:" + LoadText(38), "Total errors = 1", "Total messages = 0"})) << device;
  }
}

TEST(LineRules, ALabelAfterThenIsRefusedAtItsLine) {
  for (const char* device : kDevices) {
    const Built b = Compile({"DIM zqz AS BYTE", "IF zqz = .0 THEN skip:", "zqz = .1"}, device);
    EXPECT_EQ(b.diagnostics, (Lines{"1 - skip:" + LoadText(8), "Total errors = 1", "Total messages = 0"})) << device;
    EXPECT_TRUE(std::none_of(b.asmLines.begin(), b.asmLines.end(),
                             [](const std::string& l) { return l.find("LABEL_IF") != std::string::npos; }))
        << device;
  }
}
