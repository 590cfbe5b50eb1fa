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
  struct Case {
    const char* device;
    const char* line;
    WriteKind kind;
    const char* name;
    int bit;
    bool changesBank;
  };
  using K = WriteKind;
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
    SCOPED_TRACE(std::string(k.device) + " " + k.line);
    const AsmStatement s = ParseAsmStatement(std::string("        ") + k.line);
    const CoreWidth core = std::string(k.device) == "18F452" ? CoreWidth::Bits16 : CoreWidth::Bits14;
    const RegisterWrite w = WrittenRegister(core, s.mnemonic, s.operands);
    EXPECT_EQ(w.kind, k.kind);
    if (k.kind != WriteKind::None) {
      EXPECT_EQ(w.name, k.name);
    }
    if (k.kind != WriteKind::None && k.kind != WriteKind::Whole) {
      EXPECT_EQ(w.bit, k.bit);
    }
    EXPECT_EQ(ChangesDataBank(k.device, s.mnemonic, s.operands), k.changesBank);
  }
  EXPECT_TRUE(ChangesDataBank("16F877A", "BANKSEL", {"TRISB"}));
  EXPECT_TRUE(ChangesDataBank("18F452", "movlb", {"1"}));
}

TEST(InstructionTable, NumbersInTheAssemblersForms) {
  const std::pair<const char*, long> read[] = {
      {"10", 0x10},    {"0x1F", 0x1F}, {"1Fh", 0x1F}, {"H'1F'", 0x1F}, {".10", 10}, {"D'10'", 10},
      {"B'101'", 5},   {"O'17'", 15},  {"17o", 15},   {"17Q", 15},     {"'A'", 65}, {"101B", 0x101B},
      {"0FFFFFFFF", 0xFFFFFFFFL}};
  for (const auto& [text, value] : read) EXPECT_EQ(AssemblerNumber(text), value) << text;
  for (const char* text : {"", "F", "W", "x10", "0x", ".", ".1A", "B'102'", "100000000", "99999999999999999999"})
    EXPECT_EQ(AssemblerNumber(text), std::nullopt) << text;
}

// Words on each core, the selections by the device's counts.
TEST(InstructionTable, ProgramWordsOnEachCore) {
  struct Case {
    CoreWidth core;
    const char* mnemonic;
    std::optional<int> words;
  };
  const SelectionWords selection{2, 2};
  const Case cases[] = {
      {CoreWidth::Bits14, "movfw", 1},   {CoreWidth::Bits14, "bz", 2},      {CoreWidth::Bits14, "addcf", 2},
      {CoreWidth::Bits14, "goto", 1},    {CoreWidth::Bits14, "BANKSEL", 2}, {CoreWidth::Bits14, "lgoto", 3},
      {CoreWidth::Bits14, "PAGESEL", 2}, {CoreWidth::Bits14, "bra", {}},    {CoreWidth::Bits14, "LIST", {}},
      {CoreWidth::Bits16, "goto", 2},    {CoreWidth::Bits16, "call", 2},    {CoreWidth::Bits16, "movff", 2},
      {CoreWidth::Bits16, "lfsr", 2},    {CoreWidth::Bits16, "bra", 1},     {CoreWidth::Bits16, "movlb", 1},
      {CoreWidth::Bits16, "mullw", 1},   {CoreWidth::Bits16, "rcall", 1},   {CoreWidth::Bits16, "skpz", 1},
      {CoreWidth::Bits16, "movfw", {}},  {CoreWidth::Bits16, "rlf", {}},
  };
  for (const Case& k : cases) EXPECT_EQ(InstructionWords(k.core, k.mnemonic, selection), k.words) << k.mnemonic;
}

}  // namespace
}  // namespace veldrano::compiler
