// The cycle count against the data sheets: an instruction's cycles, what a
// skip takes over the instruction it skips, a macro by its definition.
#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/read_written_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrano::compiler {
namespace {

TEST(CycleCounter, InstructionsAndSkipsTakeTheDataSheetsCycles) {
  struct Case {
    CoreWidth core;
    const char* mnemonic;
    int through;  // run through, no skip or branch taken
    int skipped;  // what a skip takes over it, beyond its own cycle
  };
  const Case cases[] = {
      {CoreWidth::Bits14, "movwf", 1, 1},  {CoreWidth::Bits14, "goto", 2, 1},   {CoreWidth::Bits14, "CALL", 2, 1},
      {CoreWidth::Bits14, "retlw", 2, 1},  {CoreWidth::Bits14, "btfsc", 1, 1},  {CoreWidth::Bits14, "BANKSEL", 2, 2},
      {CoreWidth::Bits14, "PAGESEL", 1, 1},
      // two-word instructions: a skip passes over both words
      {CoreWidth::Bits16, "goto", 2, 2},   {CoreWidth::Bits16, "call", 2, 2},   {CoreWidth::Bits16, "movff", 2, 2},
      {CoreWidth::Bits16, "lfsr", 2, 2},   {CoreWidth::Bits16, "bra", 2, 1},    {CoreWidth::Bits16, "TBLRD*", 2, 1},
      {CoreWidth::Bits16, "movwf", 1, 1},  {CoreWidth::Bits16, "BANKSEL", 1, 1},
  };
  for (const Case& k : cases) {
    const CycleCounter count(k.core, SelectionWords{k.core == CoreWidth::Bits14 ? 2 : 1, 1});
    EXPECT_EQ(count.Through(k.mnemonic), k.through) << k.mnemonic;
    EXPECT_EQ(count.SkippedCycles(k.mnemonic), k.skipped) << k.mnemonic;
  }
}

// Macros as the program head defines them: the lines of each between MACRO
// and ENDM, a macro inside another, a skip with the line it guards, the
// assembler's own words free.
TEST(CycleCounter, AMacroTakesTheCyclesOfItsDefinition) {
  const std::vector<std::string> head = {
      "        Local   Table",
      "Move    MACRO   From,To",      "        BANKSEL From", "        movf    From,0", "        movwf   To",
      "        ENDM",
      "Twice   macro   From,To",      "        Move    From,To", "        LOCAL   again", "again",
      "        Move    To,From",      "        ENDM",
      "Carry   MACRO   To",           "        btfsc   STATUS,C", "        incf    To,1", "        ENDM",
      "Jumps   MACRO   To",           "        call    To", "        ENDM",
      "Wraps   MACRO   To",           "        Jumps   To", "        ENDM",
      // labels before the instructions of a line, a jump back among them
      "Labeled MACRO   To",           "        here: movwf To", "        there:clrf To", "        also incf To,1",
      "        ENDM",
      "Loops   MACRO   To",           "        again: decfsz To,1", "        back goto again", "        ENDM",
  };
  const CycleCounter count(CoreWidth::Bits14, SelectionWords{2, 1}, ReadWrittenProgram(head, {})->Macros());
  struct Case {
    const char* mnemonic;
    int cycles;
    bool leaves;
  };
  const Case cases[] = {
      {"Move", 2 + 1 + 1, false}, {"TWICE", 2 * 4, false}, {"Carry", 2, false},
      {"Jumps", 2, true},         {"Wraps", 2, true},       {"nop", 1, false},
      {"Labeled", 3, false},      {"Loops", 1 + 2, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(count.Through(k.mnemonic), k.cycles) << k.mnemonic;
    EXPECT_EQ(count.Leaves(k.mnemonic), k.leaves) << k.mnemonic;
  }
  // A skip over a macro passes over its first instruction.
  EXPECT_EQ(count.SkippedCycles("Carry"), 1);
}


// A broad chain of macros, each using the next sixteen times: each
// definition is counted once, the count exact while it holds (16^7 cycles
// seven deep) and held at its limit past it (16^8 does not fit), and a jump
// at the bottom of the chain found however deep it lies.
TEST(CycleCounter, ABroadChainOfMacrosIsCountedOnce) {
  for (const char* bottom : {"nop", "goto    $+1"}) {
    std::vector<std::string> head = {"m0      MACRO", std::string("        ") + bottom, "        ENDM"};
    for (int k = 1; k <= 8; ++k) {
      head.push_back("m" + std::to_string(k) + "      MACRO");
      head.insert(head.end(), 16, "        m" + std::to_string(k - 1));
      head.push_back("        ENDM");
    }
    const CycleCounter count(CoreWidth::Bits14, SelectionWords{2, 1}, ReadWrittenProgram(head, {})->Macros());
    const bool jumps = std::string(bottom) != "nop";
    EXPECT_EQ(count.Through("m7"), (jumps ? 2 : 1) << 28) << bottom;
    EXPECT_EQ(count.Through("m8"), 1 << 30) << bottom;
    EXPECT_EQ(count.Leaves("m7"), jumps) << bottom;
  }
}

}  // namespace
}  // namespace veldrano::compiler
