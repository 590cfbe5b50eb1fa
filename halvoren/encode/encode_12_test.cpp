// 12-bit core: every instruction and special mnemonic against the data-sheet
// word, then the operand checks and the long branches.
#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

using test::EncodeCase;

// Feeds mnemonic and operand text through one fake context per test and compares the emitted words
// and diagnostic numbers with literal expectations. SetUp selects the core before each test body.
// Consecutive Check calls share ctx: output is judged per call, while settings such as objectMode,
// relocatable and maxProgram carry over until a test changes them. Assertions on emitted,
// evaluations or DetailOf that follow a Check therefore speak of the last row encoded.
class Encode12Test : public ::testing::Test {
 protected:
  void SetUp() override { ctx.Core12(); }
  void Check(const EncodeCase& c) { test::ExpectEncodes(ctx, c); }
  test::FakeEncodeContext ctx;
};

// Extreme operands show where each field sits: BCF 0x1F,7 is 0x400 | 7<<5 | 0x1F = 0x4FF. A
// literal may be negative down to -255 and keeps its low byte, so MOVLW -255 gives 0xC01 with no
// message.
TEST_F(Encode12Test, EveryInstructionWithBoundaryOperands) {
  const EncodeCase cases[] = {
      {"ADDWF", "0x1F,1", {0x1FF}},  {"ADDWF", "0,W", {0x1C0}},    {"ANDLW", "0xFF", {0xEFF}},
      {"ANDLW", "0", {0xE00}},       {"ANDWF", "0x1F,F", {0x17F}}, {"BCF", "0x1F,7", {0x4FF}},
      {"BCF", "0,0", {0x400}},       {"BSF", "3,5", {0x5A3}},      {"BTFSC", "0x1F,7", {0x6FF}},
      {"BTFSS", "3,2", {0x743}},     {"CALL", "0xFF", {0x9FF}},    {"CALL", "0", {0x900}},
      {"CLRF", "0x1F", {0x07F}},     {"CLRW", "", {0x040}},        {"CLRWDT", "", {0x004}},
      {"COMF", "0x1F,0", {0x25F}},   {"DECF", "0x10,1", {0x0F0}},  {"DECFSZ", "0x1F,1", {0x2FF}},
      {"GOTO", "0x1FF", {0xBFF}},    {"GOTO", "0", {0xA00}},       {"INCF", "0x1F,1", {0x2BF}},
      {"INCFSZ", "0x1F,1", {0x3FF}}, {"IORLW", "0x80", {0xD80}},   {"IORWF", "7,0", {0x107}},
      {"MOVF", "0x1F,0", {0x21F}},   {"MOVLW", "0xFF", {0xCFF}},   {"MOVLW", "#10", {0xC0A}},
      {"MOVLW", "-1", {0xCFF}},      {"MOVLW", "-255", {0xC01}},   {"MOVWF", "0x1F", {0x03F}},
      {"NOP", "", {0x000}},          {"OPTION", "", {0x002}},      {"RETLW", "0xAA", {0x8AA}},
      {"RLF", "0x1F,1", {0x37F}},    {"RRF", "0x1F,0", {0x31F}},   {"SLEEP", "", {0x003}},
      {"SUBWF", "0x1F,1", {0x0BF}},  {"SWAPF", "0x1F,1", {0x3BF}}, {"TRIS", "5", {0x005}},
      {"TRIS", "9", {0x009}},        {"XORLW", "0xFF", {0xFFF}},   {"XORWF", "0x1F,1", {0x1BF}},
  };
  for (const EncodeCase& c : cases) Check(c);
}

// A conditional branch is a skip on the opposite state followed by GOTO: BC 0x10 gives 0x603, skip
// when bit 0 of register 3 is clear, then 0xA10. NEGF complements in place whatever the
// destination, so with W the register is left holding the complement: the first word stays 0x270
// and the second goes from 0x2B0 to 0x290.
TEST_F(Encode12Test, SpecialMnemonicsGiveTheirInstructionSequences) {
  const EncodeCase cases[] = {
      {"ADDCF", "0x10,1", {0x603, 0x2B0}},  // BTFSC STATUS,C ; INCF
      {"ADDDCF", "0x10,0", {0x623, 0x290}},
      {"B", "0x1FF", {0xBFF}},
      {"BC", "0x10", {0x603, 0xA10}},
      {"BDC", "0x10", {0x623, 0xA10}},
      {"BNC", "0x10", {0x703, 0xA10}},
      {"BNDC", "0x10", {0x723, 0xA10}},
      {"BNZ", "0x10", {0x743, 0xA10}},
      {"BZ", "0x10", {0x643, 0xA10}},
      {"CLRC", "", {0x403}},
      {"CLRDC", "", {0x423}},
      {"CLRZ", "", {0x443}},
      {"HALT", "", {0x001}},
      {"MOVFW", "0x1F", {0x21F}},
      {"NEGF", "0x10,1", {0x270, 0x2B0}},  // COMF f,1 ; INCF f,d
      {"NEGF", "0x10,W", {0x270, 0x290}},
      {"RETURN", "", {0x800}, {227}},
      {"SETC", "", {0x503}},
      {"SETDC", "", {0x523}},
      {"SETZ", "", {0x543}},
      {"SKPC", "", {0x703}},
      {"SKPDC", "", {0x723}},
      {"SKPNC", "", {0x603}},
      {"SKPNDC", "", {0x623}},
      {"SKPNZ", "", {0x643}},
      {"SKPZ", "", {0x743}},
      {"SUBCF", "0x10,1", {0x603, 0x0F0}},
      {"SUBDCF", "0x10,0", {0x623, 0x0D0}},
      {"TSTF", "0x10", {0x230}},  // MOVF f,1
  };
  for (const EncodeCase& c : cases) Check(c);
}

// A bad operand costs a diagnostic but not the word, so the word count stays the same. MOVLW 300
// is 0x12C and keeps 0x2C. GOTO 0x800 gets the range error 126 alone, without the page message 306
// that 0x200 earns.
TEST_F(Encode12Test, OperandChecksMaskAndStillEmit) {
  const EncodeCase cases[] = {
      {"CLRF", "0x25", {0x065}, {302}},          // outside the bank: masked with 31
      {"MOVLW", "300", {0xC2C}, {202}},          // least significant bits
      {"MOVLW", "-256", {0xC00}, {202}},
      {"ADDWF", "0x10", {0x1F0}, {305}},         // default destination
      {"ADDWF", "5,2", {0x1C5}, {202}},          // destination masked to 0
      {"BSF", "5,8", {0x505}, {202}},            // bit masked with 7
      {"BSF", "5", {0x505}, {128}},              // missing bit number
      {"TRIS", "4", {0x004}, {126}},             // port outside 5..9, not masked to 8 bits
      {"GOTO", "0x200", {0xA00}, {306}},         // another page
      {"CALL", "0x1F0", {0x9F0}, {120}},         // upper half of the page
      {"GOTO", "0x800", {0xA00}, {126}},         // above the program memory
  };
  for (const EncodeCase& c : cases) Check(c);
  // Encoded again because the loop ended on another row, and DetailOf has to read the diagnostic
  // of this one.
  Check({"CALL", "0x1F0", {0x9F0}, {120}});
  EXPECT_EQ(ctx.DetailOf(120), "must be in low half of page");
  Check({"GOTO", "0x800", {0xA00}, {126}});
  EXPECT_EQ(ctx.DetailOf(126), "2048 not between 0 and 2047");
}

// 0x3F does not fit the 5-bit file field, yet the RAM check receives it whole, not masked to 0x1F.
TEST_F(Encode12Test, FileOperandsAreCheckedAgainstTheRamMap) {
  ctx.Assemble("ADDWF", "0x3F,F");
  ctx.Assemble("GOTO", "0x123");
  EXPECT_EQ(ctx.ramChecks, (std::vector<int32_t>{0x3F}));
  EXPECT_EQ(ctx.romChecks, (std::vector<int32_t>{0x123}));
}

TEST_F(Encode12Test, PageTestComparesWithTheCurrentWordAddress) {
  // location counts bytes, two per word, and a page is 0x200 words: word 0x600 / 0x200 = 3. Target
  // 0x7FF is in page 3 as well, while 0x010 is in page 0 and draws the single 306.
  ctx.location = 2 * 0x600;  // page 3
  ctx.Assemble("GOTO", "0x7FF");
  ctx.Assemble("GOTO", "0x010");
  EXPECT_EQ(ctx.Words(), (std::vector<int32_t>{0xBFF, 0xA10}));
  EXPECT_EQ(ctx.Numbers(), (std::vector<int>{306}));
}

// Address bits 9 and 10 go to bits 5 and 6 of register 3, through BSF for 1 and BCF for 0. In
// 0x5F0 bit 9 is 0 and bit 10 is 1, which gives 0x4A3 and then 0x5C3.
TEST_F(Encode12Test, LongBranchesSetPageBitsInAbsoluteMode) {
  Check({"LGOTO", "0x600", {0x5A3, 0x5C3, 0xA00}, {307}});
  Check({"LGOTO", "0x1FF", {0x4A3, 0x4C3, 0xBFF}, {307}});
  Check({"LCALL", "0x5F0", {0x4A3, 0x5C3, 0x9F0}, {307, 120}});  // bit 8 dropped
  Check({"LCALL", "0x2AB", {0x5A3, 0x4C3, 0x9AB}, {307}});
}

TEST_F(Encode12Test, LongBranchesInObjectMode) {
  ctx.objectMode = true;
  // The address of this symbol is unknown until linking, so its words carry zero address fields
  // and a relocation kind instead of a value.
  ctx.relocatable = {"far"};
  // Four pages: two placeholders for the linker, then the GOTO.
  Check({"LGOTO", "far", {0, 0, 0xA00}});
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::PageBits);
  EXPECT_EQ(ctx.emitted[2].relocKind, RelocKind::Goto);
  EXPECT_TRUE(ctx.emitted[2].relocated);
  // A known address goes through the page-select words.
  Check({"LCALL", "0x600", {0x5A3, 0x5C3, 0x900}, {306}});
  // Two pages: one placeholder.
  ctx.maxProgram = 0x3FF;
  Check({"LGOTO", "far", {0, 0xA00}});
  // One page: no selection at all.
  ctx.maxProgram = 0x1FF;
  Check({"LGOTO", "far", {0xA00}, {312}});
}

// Each of the two words needs its own relocation, hence one evaluation per word. With the address
// still open, the file field is 0 in both words and there is nothing to look up in the RAM map.
TEST_F(Encode12Test, NegfEvaluatesARelocatableOperandOncePerWord) {
  ctx.objectMode = true;
  ctx.relocatable = {"reg"};
  Check({"NEGF", "reg,F", {0x260, 0x2A0}});
  ASSERT_EQ(ctx.evaluations.size(), 2u);
  EXPECT_EQ(ctx.evaluations[1].relocKind, RelocKind::File);
  EXPECT_TRUE(ctx.emitted[0].relocated);
  EXPECT_TRUE(ctx.emitted[1].relocated);
  EXPECT_TRUE(ctx.ramChecks.empty());
}

}  // namespace
}  // namespace halvoren::encode
