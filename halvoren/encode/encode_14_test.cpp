// 14-bit core: every instruction and special mnemonic against the data-sheet
// word, then the operand checks and the long branches.
#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

using test::EncodeCase;

// Encodes source operands on a fake context set to the 14-bit core and compares the resulting
// words and diagnostics with fixed values. Most tests pass rows to Check; the ones that look
// deeper then read the relocation kinds, message details or address lists that the last row left
// in ctx. Mode, radix, file limit and program size are plain fields of ctx that stay in force for
// later Check calls in the same test, so the order of assignments and checks matters.
class Encode14Test : public ::testing::Test {
 protected:
  void SetUp() override { ctx.Core14(); }
  void Check(const EncodeCase& c) { test::ExpectEncodes(ctx, c); }
  test::FakeEncodeContext ctx;
};

// File addresses take 7 bits here, with the destination in bit 7 and bit numbers from bit 7
// upwards: BCF 3,5 is 0x1000 | 5<<7 | 3 = 0x1283. OPTION and TRIS encode normally but carry
// message 224 even with valid operands.
TEST_F(Encode14Test, EveryInstructionWithBoundaryOperands) {
  const EncodeCase cases[] = {
      {"ADDLW", "0xFF", {0x3EFF}},     {"ADDWF", "0x7F,1", {0x07FF}},  {"ADDWF", "0,W", {0x0700}},
      {"ANDLW", "0x0F", {0x390F}},     {"ANDWF", "0x7F,0", {0x057F}},  {"BCF", "0x7F,7", {0x13FF}},
      {"BCF", "3,5", {0x1283}},        {"BSF", "3,5", {0x1683}},       {"BTFSC", "3,2", {0x1903}},
      {"BTFSS", "0x7F,7", {0x1FFF}},   {"CALL", "0x7FF", {0x27FF}},    {"CALL", "0", {0x2000}},
      {"CLRF", "0x7F", {0x01FF}},      {"CLRW", "", {0x0103}},         {"CLRWDT", "", {0x0064}},
      {"COMF", "0x7F,1", {0x09FF}},    {"DECF", "0x20,1", {0x03A0}},   {"DECFSZ", "0x7F,0", {0x0B7F}},
      {"GOTO", "0x7FF", {0x2FFF}},     {"GOTO", "0", {0x2800}},        {"INCF", "0x7F,1", {0x0AFF}},
      {"INCFSZ", "0x7F,1", {0x0FFF}},  {"IORLW", "0x80", {0x3880}},    {"IORWF", "0x7F,1", {0x04FF}},
      {"MOVF", "0x7F,0", {0x087F}},    {"MOVLW", "0xFF", {0x30FF}},    {"MOVLW", "#0", {0x3000}},
      {"MOVWF", "0x7F", {0x00FF}},     {"NOP", "", {0x0000}},          {"OPTION", "", {0x0062}, {224}},
      {"RETFIE", "", {0x0009}},        {"RETLW", "0x55", {0x3455}},    {"RETURN", "", {0x0008}},
      {"RLF", "0x7F,1", {0x0DFF}},     {"RRF", "0x7F,0", {0x0C7F}},    {"SLEEP", "", {0x0063}},
      {"SUBLW", "0xFF", {0x3CFF}},     {"SUBWF", "0x7F,1", {0x02FF}},  {"SWAPF", "0x7F,1", {0x0EFF}},
      {"TRIS", "5", {0x0065}, {224}},  {"TRIS", "7", {0x0067}, {224}}, {"XORLW", "0xFF", {0x3AFF}},
      {"XORWF", "0x7F,1", {0x06FF}},
  };
  for (const EncodeCase& c : cases) Check(c);
}

// Flag tests and flag changes are bit instructions on register 3: BZ 0x123 becomes 0x1903, skip
// when bit 2 is clear, then 0x2800 | 0x123 = 0x2923. SETLAT puts its operand in the low two bits
// of 0x000C, so 3 gives 0x000F.
TEST_F(Encode14Test, SpecialMnemonicsGiveTheirInstructionSequences) {
  const EncodeCase cases[] = {
      {"ADDCF", "0x20,1", {0x1803, 0x0AA0}},  // BTFSC STATUS,C ; INCF
      {"ADDDCF", "0x20,0", {0x1883, 0x0A20}},
      {"B", "0x7FF", {0x2FFF}},
      {"BC", "0x10", {0x1803, 0x2810}},
      {"BDC", "0x10", {0x1883, 0x2810}},
      {"BNC", "0x10", {0x1C03, 0x2810}},
      {"BNDC", "0x10", {0x1C83, 0x2810}},
      {"BNZ", "0x10", {0x1D03, 0x2810}},
      {"BZ", "0x123", {0x1903, 0x2923}},
      {"CLRC", "", {0x1003}},
      {"CLRDC", "", {0x1083}},
      {"CLRZ", "", {0x1103}},
      {"HALT", "", {0x0061}},
      {"MOVFW", "0x20", {0x0820}},
      {"NEGF", "0x20,W", {0x09A0, 0x0A20}},  // COMF f,1 ; INCF f,d
      {"NEGF", "0x20,1", {0x09A0, 0x0AA0}},
      {"SETC", "", {0x1403}},
      {"SETDC", "", {0x1483}},
      {"SETLAT", "3", {0x000F}},
      {"SETZ", "", {0x1503}},
      {"SKPC", "", {0x1C03}},
      {"SKPDC", "", {0x1C83}},
      {"SKPNC", "", {0x1803}},
      {"SKPNDC", "", {0x1883}},
      {"SKPNZ", "", {0x1903}},
      {"SKPZ", "", {0x1D03}},
      {"SUBCF", "0x20,1", {0x1803, 0x03A0}},
      {"SUBDCF", "0x20,0", {0x1883, 0x0320}},
      {"TSTF", "0x20", {0x08A0}},  // MOVF f,1
  };
  for (const EncodeCase& c : cases) Check(c);
}

// MOVWF 0xA5 looks unmasked but is not: 0xA5 & 127 = 0x25, and bit 7 comes back from the opcode
// 0x0080. TRIS 8 is reported against the range 5 to 7 and then masked with 7, which leaves 0x0060.
TEST_F(Encode14Test, OperandChecksMaskAndStillEmit) {
  const EncodeCase cases[] = {
      {"MOVWF", "0xA5", {0x00A5}, {302}},         // masked with 127
      {"ADDWF", "0x20", {0x07A0}, {305}},         // default destination
      {"ADDWF", "0x20,w", {0x0720}},
      {"BSF", "0x20", {0x1420}, {128}},           // missing bit number
      {"TRIS", "8", {0x0060}, {224, 126}},        // masked with 7
      {"GOTO", "0x800", {0x2800}, {306}},         // another page
      {"CALL", "0x2000", {0x2000}, {126}},        // above 8K words
      {"SETLAT", "4", {0x000C}, {202}},
      {"MOVLW", "256", {0x3000}, {202}},
  };
  for (const EncodeCase& c : cases) Check(c);
  Check({"TRIS", "8", {0x0060}, {224, 126}});
  EXPECT_EQ(ctx.DetailOf(126), "8 not between 5 and 7");
  // Numbers inside a message follow the source radix: 1 writes them in hexadecimal padded to four
  // digits, so the same error now reads 0008 where it read 8.
  ctx.radix = 1;
  Check({"TRIS", "8", {0x0060}, {224, 126}});
  EXPECT_EQ(ctx.DetailOf(126), "0008 not between 0005 and 0007");
}

// The mask is the smallest run of one bits that covers maxFile, not maxFile itself. 0x50 survives
// mask 127 and gives 0x0180 | 0x50 = 0x01D0; under mask 63 it becomes 0x10 and gives 0x0190.
TEST_F(Encode14Test, SmallerBankMasksWithItsOwnFieldWidth) {
  ctx.maxFile = 0x4F;  // mask 127
  Check({"CLRF", "0x50", {0x01D0}, {302}});
  ctx.maxFile = 0x2F;  // mask 63
  Check({"CLRF", "0x50", {0x0190}, {302}});
}

// Address bits 11 and 12 are copied to bits 3 and 4 of register 0x0A before the branch. 0x923 has
// bit 11 set and bit 12 clear: BSF 0x158A, BCF 0x120A, then the low 11 bits, 0x2000 | 0x123 =
// 0x2123.
TEST_F(Encode14Test, LongBranchesSetPclathBitsInAbsoluteMode) {
  Check({"LCALL", "0x923", {0x158A, 0x120A, 0x2123}, {307}});
  Check({"LGOTO", "0x1FFF", {0x158A, 0x160A, 0x2FFF}, {307}});
  Check({"LGOTO", "0", {0x118A, 0x120A, 0x2800}, {307}});
}

TEST_F(Encode14Test, LongBranchesInObjectMode) {
  ctx.objectMode = true;
  ctx.relocatable = {"far"};
  // A known address still gets real page-select words in object mode, but the message is 306 where
  // absolute mode gives 307.
  Check({"LGOTO", "0x923", {0x158A, 0x120A, 0x2923}, {306}});
  Check({"LCALL", "far", {0, 0, 0x2000}});
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::PageBits);
  EXPECT_EQ(ctx.emitted[2].relocKind, RelocKind::Call);
  // 0x1000 words in pages of 0x800 need one page bit, so a single placeholder is emitted and the
  // branch moves from index 2 to index 1.
  ctx.maxProgram = 0xFFF;  // two pages
  Check({"LGOTO", "far", {0, 0x2800}});
  EXPECT_EQ(ctx.emitted[1].relocKind, RelocKind::Goto);
  // With one page there is nothing to select: the long form shrinks to the bare CALL, and 312 is
  // reported.
  ctx.maxProgram = 0x7FF;  // one page
  Check({"LCALL", "far", {0x2000}, {312}});
}

TEST_F(Encode14Test, RelocatedOperandsSkipTheirChecks) {
  ctx.objectMode = true;
  ctx.relocatable = {"reg", "lbl"};
  Check({"MOVWF", "reg", {0x0080}});
  EXPECT_TRUE(ctx.emitted[0].relocated);
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::File);
  Check({"BZ", "lbl", {0x1903, 0x2800}});
  // The skip word tests a fixed register and bit, so just the GOTO word depends on the label.
  EXPECT_FALSE(ctx.emitted[0].relocated);
  EXPECT_TRUE(ctx.emitted[1].relocated);
  Check({"MOVLW", "reg", {0x3000}});
  // A literal has room for 8 bits, so a symbol used as one is relocated by its low byte.
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::Low);
  EXPECT_TRUE(ctx.ramChecks.empty());
  EXPECT_TRUE(ctx.romChecks.empty());
}

}  // namespace
}  // namespace halvoren::encode
