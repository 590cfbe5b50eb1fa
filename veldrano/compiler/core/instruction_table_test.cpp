// The one table of what an instruction writes and how many words it takes,
// as the bank rules and the program check read it.
#include "veldrano/compiler/core/instruction_table.h"

#include <gtest/gtest.h>

#include <string>

#include "veldrano/compiler/core/bank_rules.h"

namespace veldrano::compiler {
namespace {

// Each line: the register it writes (by name or by any bank's mirror of its
// address), how, and whether that may change the data bank.
TEST(InstructionTable, WhatALineWritesByNameOrAddress) {
  // Each row names a device, not a core, because ChangesDataBank takes the device name while
  // WrittenRegister takes the core that the loop derives from that name.
  struct Case {
    const char* device;
    const char* line;
    WriteKind kind;
    // Compared only when something is written. An empty name is an expected result too: movwf 0x23
    // is a write, but to an address that is no special register shared by every bank.
    const char* name;
    // Compared only for the bit writes. There -1 means the bit operand could not be read, as with
    // the unknown symbol bankbit; in the other rows it is a filler.
    int bit;
    // Compared in every row. On the 14-bit core bits 5 and 6 of STATUS select the data bank, so
    // bit 0 or 7 leaves it alone. An unread bit counts as a change, because it may be one of the
    // two.
    bool changesBank;
  };
  using K = WriteKind;
  // Plain numbers are read as hexadecimal, so 0A is PCLATH's address, while .4 is decimal. On the
  // 14-bit core the banks are 0x80 apart: 0x83, 0x103 and 183h are all STATUS at 3. On the 18
  // series, 0xE0 with access operand 0 reaches 0xFE0, which is BSR; with the operand left out the
  // bank is not known, so the name stays empty. For the same reason 0xFE0 with operand 1 names
  // nothing.
  const Case cases[] = {
      // A destination left out is the file; 1, 0x1, .1, F and f name it, 0 and W do not.
      {"16F877A", "incf PCLATH", K::Whole, "PCLATH", -1, false},
      {"16F877A", "incf PCLATH,0x1", K::Whole, "PCLATH", -1, false},
      {"16F877A", "incf PCLATH,.1", K::Whole, "PCLATH", -1, false},
      {"16F877A", "incf PCLATH,f", K::Whole, "PCLATH", -1, false},
      {"16F877A", "incf PCLATH,0", K::None, "", -1, false},
      {"16F877A", "incf PCLATH,W", K::None, "", -1, false},
      {"16F877A", "incf PCLATH,.0", K::None, "", -1, false},
      {"16F877A", "bsf PCLATH,0x3", K::BitSet, "PCLATH", 3, false},
      {"16F877A", "bcf PCLATH,.4", K::BitClear, "PCLATH", 4, false},
      // STATUS by address, in every bank's mirror.
      {"16F877A", "bsf 3,5", K::BitSet, "STATUS", 5, true},
      {"16F877A", "bsf 0x03,5", K::BitSet, "STATUS", 5, true},
      {"16F877A", "bcf H'83',RP1", K::BitClear, "STATUS", 6, true},
      {"16F877A", "movwf 3", K::Whole, "STATUS", -1, true},
      {"16F877A", "xorwf 0x83,f", K::Whole, "STATUS", -1, true},
      {"16F877A", "clrf 0x103", K::Whole, "STATUS", -1, true},
      {"16F877A", "iorwf 183h", K::Whole, "STATUS", -1, true},
      {"16F877A", "swapf STATUS,w", K::None, "", -1, false},
      {"16F877A", "bsf STATUS,C", K::BitSet, "STATUS", 0, false},
      {"16F877A", "bsf STATUS,7", K::BitSet, "STATUS", 7, false},
      {"16F877A", "bsf STATUS,bankbit", K::BitSet, "STATUS", -1, true},
      {"16F877A", "movwf 0x23", K::Whole, "", -1, false},
      {"16F877A", "movwf 10", K::Whole, "", -1, false},  // hexadecimal: 0x10
      {"16F877A", "movwf 0A", K::Whole, "PCLATH", -1, false},
      {"16F877A", "movf STATUS", K::Whole, "STATUS", -1, true},
      {"16F877A", "movfw STATUS", K::None, "", -1, false},
      // BSR by name and at 0xFE0; movff writes its second operand.
      {"18F452", "movwf 0xFE0", K::Whole, "BSR", -1, true},
      {"18F452", "movff WREG,0xFE0", K::Whole, "BSR", -1, true},
      {"18F452", "movff BSR,WREG", K::Whole, "WREG", -1, false},
      {"18F452", "movwf 0xE0,0", K::Whole, "BSR", -1, true},
      {"18F452", "movwf 0xE0,ACCESS", K::Whole, "BSR", -1, true},
      {"18F452", "movwf 0xE0", K::Whole, "", -1, false},
      {"18F452", "movwf 0xFE0,1", K::Whole, "", -1, false},
      {"18F452", "incf BSR", K::Whole, "BSR", -1, true},
      {"18F452", "incf 0xFE0,.1", K::Whole, "BSR", -1, true},
      {"18F452", "btg BSR,0", K::BitToggle, "BSR", 0, true},
      {"18F452", "bsf 0xFE0,1,0", K::BitSet, "BSR", 1, true},
      {"18F452", "movwf 3", K::Whole, "", -1, false},
      {"18F452", "movf BSR,W", K::None, "", -1, false},
      {"18F452", "setf 0xFF9", K::Whole, "PCL", -1, false},
  };
  for (const Case& k : cases) {
    // Several expectations share one row, so the trace puts the device and the line into the
    // message of whichever fails.
    SCOPED_TRACE(std::string(k.device) + " " + k.line);
    // A word in the first column of assembler source is a label, so the line is indented to have
    // its first word read as the mnemonic.
    const AsmStatement s = ParseAsmStatement(std::string("        ") + k.line);
    // Only the name 18F452 selects the 18 series here. Any other device is taken as a 14-bit part,
    // so a row for another 18-series device needs this choice widened first.
    const CoreWidth core = std::string(k.device) == "18F452" ? CoreWidth::Bits16 : CoreWidth::Bits14;
    // The operands go in whole, access operand included, since it can decide the register: movwf
    // 0xE0,0 writes BSR and movwf 0xE0 names none.
    const RegisterWrite w = WrittenRegister(core, s.mnemonic, s.operands);
    EXPECT_EQ(w.kind, k.kind);
    // A line may mention a register without writing it, as swapf STATUS,w does, so the name is
    // held to the row only when there is a write.
    if (k.kind != WriteKind::None) {
      EXPECT_EQ(w.name, k.name);
    }
    // Excluding None and Whole leaves BitSet, BitClear and BitToggle, the kinds for which a bit
    // number has a meaning.
    if (k.kind != WriteKind::None && k.kind != WriteKind::Whole) {
      EXPECT_EQ(w.bit, k.bit);
    }
    // The bank rule is asked about the same parsed line, outside the conditions above, so lines
    // that write nothing must also report no bank change.
    EXPECT_EQ(ChangesDataBank(k.device, s.mnemonic, s.operands), k.changesBank);
  }
  // BANKSEL is a directive with a symbol as its operand, and it counts as a bank change whichever
  // bank TRISB is in.
  EXPECT_TRUE(ChangesDataBank("16F877A", "BANKSEL", {"TRISB"}));
  // The mnemonic is passed in lower case here, without ParseAsmStatement to raise it, so the rule
  // has to accept either case.
  EXPECT_TRUE(ChangesDataBank("18F452", "movlb", {"1"}));
}

// Words on each core, the selections by the device's counts.
TEST(InstructionTable, ProgramWordsOnEachCore) {
  struct Case {
    CoreWidth core;
    const char* mnemonic;
    // An empty value expects nullopt: the word has no row on that core, or no size known from the
    // table.
    std::optional<int> words;
  };
  // Both counts differ from the defaults of 1 and 0, so a result shows whether the selection words
  // were used. With 2 page words lgoto takes 2 + 1 = 3; with the default it would take 1.
  const SelectionWords selection{2, 2};
  // The same word can differ by core: goto takes one word on the 14-bit core and two on the 18
  // series. The 14-bit bz is a bit test and a goto, hence 2, while bra does not exist there. LIST
  // is a directive and Mov@L a macro sized by its definition, so neither has a count.
  const Case cases[] = {
      {CoreWidth::Bits14, "movfw", 1},   {CoreWidth::Bits14, "bz", 2},      {CoreWidth::Bits14, "addcf", 2},
      {CoreWidth::Bits14, "goto", 1},    {CoreWidth::Bits14, "BANKSEL", 2}, {CoreWidth::Bits14, "lgoto", 3},
      {CoreWidth::Bits14, "PAGESEL", 2}, {CoreWidth::Bits14, "bra", {}},    {CoreWidth::Bits14, "LIST", {}},
      {CoreWidth::Bits16, "goto", 2},    {CoreWidth::Bits16, "call", 2},    {CoreWidth::Bits16, "movff", 2},
      {CoreWidth::Bits16, "lfsr", 2},    {CoreWidth::Bits16, "bra", 1},     {CoreWidth::Bits16, "movlb", 1},
      {CoreWidth::Bits16, "mullw", 1},   {CoreWidth::Bits16, "rcall", 1},   {CoreWidth::Bits16, "skpz", 1},
      {CoreWidth::Bits16, "movfw", {}},  {CoreWidth::Bits16, "rlf", 2},     {CoreWidth::Bits14, "Mov@L", {}},
  };
  // The optionals are compared whole, so an empty expectation matches only nullopt; an answer of 0
  // words for LIST would fail.
  for (const Case& k : cases) EXPECT_EQ(InstructionWords(k.core, k.mnemonic, selection), k.words) << k.mnemonic;
}

// Cycles through a line that does not skip or branch, on each core.
TEST(InstructionTable, CyclesOnEachCore) {
  struct Case {
    CoreWidth core;
    const char* mnemonic;
    std::optional<int> cycles;
  };
  // With 2 page words, lcall comes to 2 cycles of selection and 2 for the call itself, which gives
  // the 4 expected below.
  const SelectionWords selection{2, 2};
  // Conditional lines are counted as falling through, so btfsc and the 18-series bz cost 1,
  // whereas goto and bra always jump and cost 2. Cycles are not words: bra is one word but two
  // cycles. Get@Tab has a row in the table and still no cycle count, while LABEL_3 has no row at
  // all.
  const Case cases[] = {
      {CoreWidth::Bits14, "movf", 1},    {CoreWidth::Bits14, "goto", 2},   {CoreWidth::Bits14, "retlw", 2},
      {CoreWidth::Bits14, "rlf", 1},     {CoreWidth::Bits14, "btfsc", 1},  {CoreWidth::Bits14, "BANKSEL", 2},
      {CoreWidth::Bits14, "lcall", 4},   {CoreWidth::Bits14, "bra", {}},   {CoreWidth::Bits16, "rlf", 2},
      {CoreWidth::Bits16, "rrf", 2},     {CoreWidth::Bits16, "movff", 2},  {CoreWidth::Bits16, "lfsr", 2},
      {CoreWidth::Bits16, "bra", 2},     {CoreWidth::Bits16, "rcall", 2},  {CoreWidth::Bits16, "return", 2},
      {CoreWidth::Bits16, "bz", 1},      {CoreWidth::Bits16, "skpz", 1},   {CoreWidth::Bits16, "Get@Tab", {}},
      {CoreWidth::Bits16, "LABEL_3", {}},
  };
  for (const Case& k : cases) EXPECT_EQ(InstructionCycles(k.core, k.mnemonic, selection), k.cycles) << k.mnemonic;
}

// What a row is on each core: the 18 series' rotates and the head's macros
// are macros; the bank pass reaches the rotates' file, no access operand
// added; a macro that selects its own banks has no file for the passes.
TEST(InstructionTable, MacrosOfTheProgramHead) {
  EXPECT_EQ(KindOf(CoreWidth::Bits14, "RLF")->form, RowForm::Instruction);
  // The 18 series has RLCF and RLNCF but no RLF of its own, so the same mnemonic is an instruction
  // on one core and a macro on the other.
  EXPECT_EQ(KindOf(CoreWidth::Bits16, "rlf")->form, RowForm::FileMacro);
  EXPECT_EQ(KindOf(CoreWidth::Bits16, "RRF")->form, RowForm::FileMacro);
  EXPECT_EQ(KindOf(CoreWidth::Bits16, "SKPNC")->form, RowForm::Pseudo);
  // Clearing W has its own instruction only on the 14-bit core, which is why the two CLRW rows
  // differ in form.
  EXPECT_EQ(KindOf(CoreWidth::Bits16, "CLRW")->form, RowForm::Pseudo);
  EXPECT_EQ(KindOf(CoreWidth::Bits14, "CLRW")->form, RowForm::Instruction);
  EXPECT_EQ(KindOf(CoreWidth::Bits14, "PAGESEL")->form, RowForm::Selection);
  // These two answers belong together: a pass must have the bank right for RLF's file, yet must
  // not append an access operand, which the macro would not take. RLCF, the real instruction, does
  // take one.
  EXPECT_TRUE(ReachesBankedFile(CoreWidth::Bits16, "RLF"));
  EXPECT_FALSE(TakesAccessOperand(CoreWidth::Bits16, "RLF"));
  EXPECT_TRUE(TakesAccessOperand(CoreWidth::Bits16, "RLCF"));
  EXPECT_FALSE(TakesAccessOperand(CoreWidth::Bits14, "RLF"));
  // Unlike RLF, these are head macros that must not count as reaching a banked file, and that has
  // to hold on both cores.
  for (const char* m : {"Get@Tab", "Get@Db", "Gt@char", "Mov@LHU", "Mov@LH", "Mov@L", "CAL@L", "BC@F", "BS@F",
                        "SPI@WREN", "SPI@WRSR", "SPI@BUSY"}) {
    for (const CoreWidth core : {CoreWidth::Bits14, CoreWidth::Bits16}) {
      const std::optional<InstructionKind> kind = KindOf(core, m);
      // The next check dereferences the optional, so a missing row has to end the test here.
      ASSERT_TRUE(kind.has_value()) << m;
      EXPECT_EQ(kind->form, RowForm::SelectingMacro) << m;
      EXPECT_FALSE(ReachesBankedFile(core, m)) << m;
      EXPECT_TRUE(IsHeadMacro(core, m)) << m;
    }
  }
  EXPECT_FALSE(IsHeadMacro(CoreWidth::Bits16, "RLCF"));
}

// The access operand stands written when the operands reach its place,
// whatever the word there; none on a macro or on the 14-bit core.
TEST(InstructionTable, AccessOperandWrittenByPlace) {
  using V = std::vector<std::string>;
  // With layout f,a the access operand is the second, so two operands are enough for tstfsz and
  // clrf.
  EXPECT_TRUE(AccessOperandWritten(CoreWidth::Bits16, "tstfsz", V{"x", "1"}));
  EXPECT_TRUE(AccessOperandWritten(CoreWidth::Bits16, "clrf", V{"x", "ACCESS"}));
  // With f,d,a and f,b,a it is the third: the 0 in the middle is the destination for movf and the
  // bit for btg.
  EXPECT_TRUE(AccessOperandWritten(CoreWidth::Bits16, "movf", V{"x", "0", "1"}));
  EXPECT_TRUE(AccessOperandWritten(CoreWidth::Bits16, "btg", V{"x", "0", "BANKED"}));
  // Two operands stop at the destination, so this 0 is not an access operand although it would be
  // a valid one.
  EXPECT_FALSE(AccessOperandWritten(CoreWidth::Bits16, "movf", V{"x", "0"}));
  EXPECT_FALSE(AccessOperandWritten(CoreWidth::Bits16, "setf", V{"x"}));
  // Three operands do not help a macro, nor the 14-bit core in the next line, because neither
  // gives the access operand a place.
  EXPECT_FALSE(AccessOperandWritten(CoreWidth::Bits16, "RLF", V{"x", "1", "1"}));
  EXPECT_FALSE(AccessOperandWritten(CoreWidth::Bits14, "movf", V{"x", "0", "1"}));
}

// Each instruction of each core's instruction set, with where control goes
// and how its operands are laid out, as the data sheets list them; then the
// pseudo-instructions of the 14-bit core that the assembler takes.
TEST(InstructionTable, FlowAndOperandsOfEveryInstruction) {
  using F = Flow;
  using L = OperandLayout;
  struct Case {
    const char* mnemonic;
    Flow flow;
    OperandLayout layout;
  };
  // Flow and layout are independent: RETLW returns and still carries a literal. SLEEP is Next
  // because execution goes on with the following instruction after a wake-up. MOVFW has no
  // destination operand, as W is implied.
  const Case core14[] = {
      {"ADDWF", F::Next, L::FileDestination},  {"ANDWF", F::Next, L::FileDestination},
      {"CLRF", F::Next, L::File},              {"CLRW", F::Next, L::None},
      {"COMF", F::Next, L::FileDestination},   {"DECF", F::Next, L::FileDestination},
      {"DECFSZ", F::Skip, L::FileDestination}, {"INCF", F::Next, L::FileDestination},
      {"INCFSZ", F::Skip, L::FileDestination}, {"IORWF", F::Next, L::FileDestination},
      {"MOVF", F::Next, L::FileDestination},   {"MOVWF", F::Next, L::File},
      {"NOP", F::Next, L::None},               {"RLF", F::Next, L::FileDestination},
      {"RRF", F::Next, L::FileDestination},    {"SUBWF", F::Next, L::FileDestination},
      {"SWAPF", F::Next, L::FileDestination},  {"XORWF", F::Next, L::FileDestination},
      {"BCF", F::Next, L::FileBit},            {"BSF", F::Next, L::FileBit},
      {"BTFSC", F::Skip, L::FileBit},          {"BTFSS", F::Skip, L::FileBit},
      {"ADDLW", F::Next, L::Literal},          {"ANDLW", F::Next, L::Literal},
      {"CALL", F::Call, L::Address},           {"CLRWDT", F::Next, L::None},
      {"GOTO", F::Jump, L::Address},           {"IORLW", F::Next, L::Literal},
      {"MOVLW", F::Next, L::Literal},          {"RETFIE", F::Return, L::None},
      {"RETLW", F::Return, L::Literal},        {"RETURN", F::Return, L::None},
      {"SLEEP", F::Next, L::None},             {"SUBLW", F::Next, L::Literal},
      {"XORLW", F::Next, L::Literal},
      // Pseudo-instructions: skips on a STATUS bit, branches of a bit test
      // and a goto, the long jumps, and movfw (movf f,W).
      {"SKPZ", F::Skip, L::None},              {"SKPNZ", F::Skip, L::None},
      {"SKPC", F::Skip, L::None},              {"SKPNC", F::Skip, L::None},
      {"SKPDC", F::Skip, L::None},             {"SKPNDC", F::Skip, L::None},
      {"BZ", F::Branch, L::Address},           {"BNZ", F::Branch, L::Address},
      {"BC", F::Branch, L::Address},           {"BNC", F::Branch, L::Address},
      {"BDC", F::Branch, L::Address},          {"BNDC", F::Branch, L::Address},
      {"B", F::Jump, L::Address},              {"LGOTO", F::Jump, L::Address},
      {"LCALL", F::Call, L::Address},          {"MOVFW", F::Next, L::File},
      {"TSTF", F::Next, L::File},
  };
  // BRA is a Jump despite its name, since it never falls through, while BC, BZ and the like are
  // Branch. RESET counts as Return because control does not come back to the next line. The
  // compare-and-skip instructions take a file and no destination.
  const Case core16[] = {
      {"ADDWF", F::Next, L::FileDestination},  {"ADDWFC", F::Next, L::FileDestination},
      {"ANDWF", F::Next, L::FileDestination},  {"CLRF", F::Next, L::File},
      {"COMF", F::Next, L::FileDestination},   {"CPFSEQ", F::Skip, L::File},
      {"CPFSGT", F::Skip, L::File},            {"CPFSLT", F::Skip, L::File},
      {"DECF", F::Next, L::FileDestination},   {"DECFSZ", F::Skip, L::FileDestination},
      {"DCFSNZ", F::Skip, L::FileDestination}, {"INCF", F::Next, L::FileDestination},
      {"INCFSZ", F::Skip, L::FileDestination}, {"INFSNZ", F::Skip, L::FileDestination},
      {"IORWF", F::Next, L::FileDestination},  {"MOVF", F::Next, L::FileDestination},
      {"MOVFF", F::Next, L::FileToFile},       {"MOVWF", F::Next, L::File},
      {"MULWF", F::Next, L::File},             {"NEGF", F::Next, L::File},
      {"RLCF", F::Next, L::FileDestination},   {"RLNCF", F::Next, L::FileDestination},
      {"RRCF", F::Next, L::FileDestination},   {"RRNCF", F::Next, L::FileDestination},
      {"SETF", F::Next, L::File},              {"SUBFWB", F::Next, L::FileDestination},
      {"SUBWF", F::Next, L::FileDestination},  {"SUBWFB", F::Next, L::FileDestination},
      {"SWAPF", F::Next, L::FileDestination},  {"TSTFSZ", F::Skip, L::File},
      {"XORWF", F::Next, L::FileDestination},  {"BCF", F::Next, L::FileBit},
      {"BSF", F::Next, L::FileBit},            {"BTFSC", F::Skip, L::FileBit},
      {"BTFSS", F::Skip, L::FileBit},          {"BTG", F::Next, L::FileBit},
      {"BC", F::Branch, L::Address},           {"BN", F::Branch, L::Address},
      {"BNC", F::Branch, L::Address},          {"BNN", F::Branch, L::Address},
      {"BNOV", F::Branch, L::Address},         {"BNZ", F::Branch, L::Address},
      {"BOV", F::Branch, L::Address},          {"BRA", F::Jump, L::Address},
      {"BZ", F::Branch, L::Address},           {"CALL", F::Call, L::Address},
      {"CLRWDT", F::Next, L::None},            {"DAW", F::Next, L::None},
      {"GOTO", F::Jump, L::Address},           {"NOP", F::Next, L::None},
      {"POP", F::Next, L::None},               {"PUSH", F::Next, L::None},
      {"RCALL", F::Call, L::Address},          {"RESET", F::Return, L::None},
      {"RETFIE", F::Return, L::None},          {"RETLW", F::Return, L::Literal},
      {"RETURN", F::Return, L::None},          {"SLEEP", F::Next, L::None},
      {"ADDLW", F::Next, L::Literal},          {"ANDLW", F::Next, L::Literal},
      {"IORLW", F::Next, L::Literal},          {"LFSR", F::Next, L::FsrLiteral},
      {"MOVLB", F::Next, L::Literal},          {"MOVLW", F::Next, L::Literal},
      {"MULLW", F::Next, L::Literal},          {"SUBLW", F::Next, L::Literal},
      {"XORLW", F::Next, L::Literal},          {"TBLRD", F::Next, L::None},
      {"TBLWT", F::Next, L::None},
  };
  // The two arrays differ in length and so in type; copying them into vectors lets one loop run
  // over both cores.
  const std::pair<CoreWidth, std::vector<Case>> cores[] = {
      {CoreWidth::Bits14, std::vector<Case>(std::begin(core14), std::end(core14))},
      {CoreWidth::Bits16, std::vector<Case>(std::begin(core16), std::end(core16))}};
  for (const auto& [core, cases] : cores) {
    for (const Case& k : cases) {
      // Mnemonics such as CALL and BZ stand in both lists, so the trace has to name the core as
      // well.
      SCOPED_TRACE(std::string(core == CoreWidth::Bits16 ? "18 series " : "14-bit ") + k.mnemonic);
      const std::optional<InstructionKind> kind = KindOf(core, k.mnemonic);
      // A missing row ends the test before the optional is dereferenced.
      ASSERT_TRUE(kind.has_value());
      EXPECT_EQ(kind->flow, k.flow);
      EXPECT_EQ(kind->layout, k.layout);
    }
  }
  // Mnemonics of the other core only, and words that are no instruction.
  for (const char* m : {"CPFSEQ", "TSTFSZ", "DCFSNZ", "INFSNZ", "RCALL", "BRA", "MOVLB", "LFSR", "BTG"})
    EXPECT_FALSE(KindOf(CoreWidth::Bits14, m).has_value()) << m;
  // MOVFW, TSTF, SKPDC, B and LGOTO have rows for the 14-bit core above; a lookup for the 18
  // series must not fall back on them.
  for (const char* m : {"MOVFW", "TSTF", "SKPDC", "B", "LGOTO", "OPTION"})
    EXPECT_FALSE(KindOf(CoreWidth::Bits16, m).has_value()) << m;
  // This is the lookup without a core, so the words must be unknown to both. CAL and GOT are cut
  // short, TSTF2 and BANKSELX run on past a real mnemonic, and the empty word must give nullopt
  // too.
  for (const char* m : {"", "CAL", "GOT", "TSTF2", "BANKSELX", "LABEL1", "Mov@X", "MO@VWF"})
    EXPECT_FALSE(KindOf(m).has_value()) << m;
  // Case-blind, whole words.
  EXPECT_EQ(KindOf(CoreWidth::Bits16, "rcall")->flow, Flow::Call);
  EXPECT_EQ(KindOf(CoreWidth::Bits14, "Btfss")->flow, Flow::Skip);
}

// The 18-series access operand by layout: second for f,a, third for f,d,a
// and f,b,a; none on the 14-bit core.
TEST(InstructionTable, AccessOperandByLayout) {
  struct Case {
    CoreWidth core;
    const char* line;
    std::optional<int> access;
  };
  // The same 0 means different things by place: in movwf x,0 it is the access operand, in addwf
  // x,0 the destination, in bsf x,0 the bit. The second operand of movff is a register, and movlw
  // has no file at all. On the 14-bit core a surplus operand is not read as access.
  const Case cases[] = {
      {CoreWidth::Bits16, "movwf x,0", 0},         {CoreWidth::Bits16, "movwf x,ACCESS", 0},
      {CoreWidth::Bits16, "cpfseq x,1", 1},        {CoreWidth::Bits16, "tstfsz x,BANKED", 1},
      {CoreWidth::Bits16, "movwf x", {}},          {CoreWidth::Bits16, "addwf x,f,0", 0},
      {CoreWidth::Bits16, "addwf x,0", {}},        {CoreWidth::Bits16, "infsnz x,W,1", 1},
      {CoreWidth::Bits16, "bsf x,3,0", 0},         {CoreWidth::Bits16, "bsf x,0", {}},
      {CoreWidth::Bits16, "btg x,1,A", 0},         {CoreWidth::Bits16, "movlw 0", {}},
      {CoreWidth::Bits16, "movff x,y", {}},        {CoreWidth::Bits14, "movwf x,0", {}},
      {CoreWidth::Bits14, "bsf x,3,0", {}},
  };
  for (const Case& k : cases) {
    const AsmStatement s = ParseAsmStatement(std::string("        ") + k.line);
    EXPECT_EQ(AccessOperand(k.core, s.mnemonic, s.operands), k.access) << k.line;
  }
  // A long jump or call brings its own page selection, whereas goto and call depend on the page
  // being set before them.
  EXPECT_TRUE(SelectsOwnPage(CoreWidth::Bits14, "lcall"));
  EXPECT_TRUE(SelectsOwnPage(CoreWidth::Bits14, "LGOTO"));
  EXPECT_FALSE(SelectsOwnPage(CoreWidth::Bits14, "goto"));
  EXPECT_FALSE(SelectsOwnPage(CoreWidth::Bits14, "call"));
}

// MOVLB writes BSR; a comment is kept apart from the operands.
TEST(InstructionTable, MovlbWritesBsrAndTheCommentStaysApart) {
  const AsmStatement s = ParseAsmStatement("        movlb   0Ah ; bank ten");
  // The operand stays as written, with its suffix, and loses the space that stood before the
  // comment.
  EXPECT_EQ(s.operands, std::vector<std::string>{"0Ah"});
  EXPECT_EQ(s.comment, "; bank ten");
  // BSR does not appear in the line: the operand is only the literal, so the name has to come from
  // the mnemonic.
  const RegisterWrite w = WrittenRegister(CoreWidth::Bits16, s.mnemonic, s.operands);
  EXPECT_EQ(w.kind, WriteKind::Whole);
  EXPECT_EQ(w.name, "BSR");
  EXPECT_TRUE(ChangesDataBank("18F452", s.mnemonic, s.operands));
  // Operands are split at commas only, so the expression $-1 stays in one piece.
  EXPECT_EQ(ParseAsmStatement("        goto $-1 ; again").operands, std::vector<std::string>{"$-1"});
}

// A ';' in a character constant or a quoted text is no comment.
TEST(InstructionTable, CommentStartsAtASemicolonOutsideQuotes) {
  struct Case { const char* line; const char* code; };
  // In t(''') the constant is the quote character itself, so the semicolon after it starts a
  // comment. The doubled backslash is a single one in the assembler line, and it does not escape
  // the quote that closes the constant. Blanks before the semicolon still belong to the code.
  const Case cases[] = {
      {"        movwf   t(';')  ; store", "        movwf   t(';')  "},
      {"        movlw   ';'", "        movlw   ';'"},
      {"        movwf   t(''');x", "        movwf   t(''')"},
      {"        movwf   t('\\') ; b", "        movwf   t('\\') "},
      {"        dt      \"a;b\" ; text", "        dt      \"a;b\" "},
      {"        movlw   0x3B;semi", "        movlw   0x3B"},
      {"; whole line", ""},
  };
  // AsmCodeEnd gives an index, so the cut leaves exactly the code: 20 for the 0x3B line, 0 for a
  // line that is all comment, and the full length when there is none.
  for (const Case& k : cases) EXPECT_EQ(std::string(k.line).substr(0, AsmCodeEnd(k.line)), k.code) << k.line;
}

}  // namespace
}  // namespace veldrano::compiler
