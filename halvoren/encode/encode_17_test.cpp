// QOR17 cores: every instruction of both variants against the data-sheet
// word, then the operand checks.
#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

using test::EncodeCase;

// Runs shared and variant-specific rows through a fake context for the two QOR17 cores, comparing
// words, diagnostics and relocation state. SetUp picks Qor17b, and a test that needs the other
// variant switches ctx itself. Check compares through the shared helper, while tests that depend
// on the current location or on relocation call Assemble directly and clear ctx by hand first.
class Encode17Test : public ::testing::Test {
 protected:
  void SetUp() override { ctx.Core17(Core::Qor17b); }
  // The core number goes into the failure text because the same rows run on both variants and
  // would otherwise fail with identical messages.
  void Check(const EncodeCase& c) {
    test::ExpectEncodes(ctx, c, " core " + std::to_string(static_cast<int>(ctx.core)));
  }
  test::FakeEncodeContext ctx;
};

// Rows valid on both variants. MOVFP and MOVPF take their operands in opposite order but store
// them alike, peripheral register in bits 8 to 12 and file register in the low byte: MOVFP
// 0x20,0x0A is 0x6000 | 0x0A<<8 | 0x20 = 0x6A20. TABLRD keeps t in bit 9 and i in bit 8.
const EncodeCase kCommonRows[] = {
    {"ADDLW", "0xFF", {0xB1FF}},          {"ADDWF", "0xFF,1", {0x0FFF}},      {"ADDWF", "0,0", {0x0E00}},
    {"ADDWFC", "0x20,1", {0x1120}},       {"ANDLW", "0x0F", {0xB50F}},        {"ANDWF", "0xFF,0", {0x0AFF}},
    {"BCF", "0xFF,7", {0x8FFF}},          {"BSF", "0x10,0", {0x8010}},        {"BTFSC", "0x10,7", {0x9F10}},
    {"BTFSS", "0xFF,7", {0x97FF}},        {"BTG", "0x20,3", {0x3B20}},        {"CALL", "0x1FFF", {0xFFFF}},
    {"CLRF", "0x20,1", {0x2920}},         {"CLRWDT", "", {0x0004}},           {"COMF", "0x20,0", {0x1220}},
    {"CPFSEQ", "0xFF", {0x31FF}},         {"CPFSGT", "0x20", {0x3220}},       {"CPFSLT", "0x20", {0x3020}},
    {"DAW", "0x20,1", {0x2F20}},          {"DCFSNZ", "0x20,0", {0x2620}},     {"DECF", "0x20,1", {0x0720}},
    {"DECFSZ", "0x20,1", {0x1720}},       {"GOTO", "0x1FFF", {0xDFFF}},       {"GOTO", "0", {0xC000}},
    {"HALT", "", {0x0001}},               {"INCF", "0x20,1", {0x1520}},       {"INCFSZ", "0x20,1", {0x1F20}},
    {"INFSNZ", "0x20,1", {0x2520}},       {"IORLW", "0x80", {0xB380}},        {"IORWF", "0x20,1", {0x0920}},
    {"LCALL", "0xFF", {0xB7FF}},          {"MOVFP", "0xFF,0x1F", {0x7FFF}},   {"MOVFP", "0x20,0x0A", {0x6A20}},
    {"MOVLB", "15", {0xB80F}},            {"MOVLB", "#3", {0xB803}},          {"MOVLW", "0xFF", {0xB0FF}},
    {"MOVPF", "0x1F,0xFF", {0x5FFF}},     {"MOVWF", "0xFF", {0x01FF}},        {"MOVWF", "#0x20", {0x0120}},
    {"NEGW", "0x20,1", {0x2D20}},         {"NOP", "", {0x0000}},              {"RETFIE", "", {0x0005}},
    {"RETLW", "0x12", {0xB612}},          {"RETURN", "", {0x0002}},           {"RLCF", "0x20,1", {0x1B20}},
    {"RLNCF", "0x20,1", {0x2320}},        {"RRCF", "0x20,0", {0x1820}},       {"RRNCF", "0x20,0", {0x2020}},
    {"SETF", "0x20,1", {0x2B20}},         {"SLEEP", "", {0x0003}},            {"SUBLW", "0xFF", {0xB2FF}},
    {"SUBWF", "0x20,1", {0x0520}},        {"SUBWFB", "0x20,1", {0x0320}},     {"SWAPF", "0x20,1", {0x1D20}},
    {"TABLRD", "1,1,0xFF", {0xABFF}},     {"TABLRD", "0,0,0x20", {0xA820}},   {"TABLWT", "1,0,0x20", {0xAE20}},
    {"TLRD", "1,0x20", {0xA220}},         {"TLWT", "0,0x20", {0xA420}},       {"TSTFSZ", "0x20", {0x3320}},
    {"XORLW", "0xFF", {0xB4FF}},          {"XORWF", "0x20,1", {0x0D20}},
};

TEST_F(Encode17Test, EveryInstructionOfBothVariants) {
  // Qor17b has to come last: the rows after the loop exist on that variant and run on whatever
  // core the loop leaves selected.
  for (Core core : {Core::Qor17a, Core::Qor17b}) {
    ctx.Core17(core);
    for (const EncodeCase& c : kCommonRows) Check(c);
  }
  // MOVLR puts its operand in the high half of the low byte, 15<<4 = 0xF0, whereas MOVLB uses the
  // low half.
  const EncodeCase secondVariant[] = {
      {"MOVLR", "15", {0xBAF0}}, {"MULLW", "0xFF", {0xBCFF}}, {"MULWF", "0x20", {0x3420}}};
  for (const EncodeCase& c : secondVariant) Check(c);
  ctx.Core17(Core::Qor17a);
  // On the first variant these mnemonics are not found at all, so Assemble returns false instead
  // of emitting a word with a message.
  for (const EncodeCase& c : secondVariant) EXPECT_FALSE(ctx.Assemble(c.mnemonic, c.operands)) << c.mnemonic;
}

// Missing operands leave their fields 0 and are reported once per instruction: TABLRD 1 lacks both
// i and f but draws a single 128. Values that are too large lose their upper bits, so MOVLR 16
// encodes 0.
TEST_F(Encode17Test, OperandChecksMaskAndStillEmit) {
  const EncodeCase cases[] = {
      {"MOVPF", "0x10", {0x5000}, {128}},          // missing file register
      {"MOVFP", "0x20,0x25", {0x6520}, {302}},     // peripheral register masked to 0x05
      {"TABLRD", "2,0,0x20", {0xA820}, {202}},     // t masked to 0
      {"TABLRD", "1", {0xAA00}, {128}},            // i missing
      {"TABLRD", "1,1", {0xAB00}, {128}},          // f missing
      {"TLRD", "1", {0xA200}, {128}},
      {"MOVLR", "16", {0xBA00}, {202}},
      {"MOVLB", "16", {0xB800}, {202}},
      {"BSF", "0x20", {0x8020}, {128}},
      {"ADDWF", "0x20", {0x0F20}, {305}},
  };
  for (const EncodeCase& c : cases) Check(c);
}

TEST_F(Encode17Test, BranchOutsideTheCurrent8KSegmentIsAnError) {
  ctx.Clear();
  // Byte location 0x200 is word 0x100, in the segment 0 to 0x1FFF. Target 0x2000 starts the next
  // segment, so it is an error whose detail is the operand text, and the word is emitted with
  // address 0.
  ctx.location = 2 * 0x100;
  ctx.Assemble("GOTO", "0x2000");
  EXPECT_EQ(ctx.Words(), (std::vector<int32_t>{0xC000}));
  EXPECT_EQ(ctx.reports, (std::vector<test::Diagnostic>{{126, "0x2000"}}));
  ctx.Clear();
  // From word 0x2000 the same segment holds 0x2005, and its low 13 bits give 0xE000 | 5 without a
  // message.
  ctx.location = 2 * 0x2000;
  ctx.Assemble("CALL", "0x2005");
  EXPECT_EQ(ctx.Words(), (std::vector<int32_t>{0xE005}));
  EXPECT_TRUE(ctx.reports.empty());
}

// One word can carry two open addresses but records a single kind: File or Peripheral when one
// operand is relocatable, Goto when both are. The kind follows the role of the operand, not its
// position, so the MOVPF rows mirror the MOVFP rows.
TEST_F(Encode17Test, MoveRelocationStateCombinesBothOperands) {
  ctx.objectMode = true;
  ctx.relocatable = {"f", "p"};
  struct Case {
    const char* mnemonic;
    const char* operands;
    RelocKind kind;
  };
  const Case cases[] = {{"MOVFP", "f,p", RelocKind::Goto},    {"MOVFP", "f,3", RelocKind::File},
                        {"MOVFP", "0x20,p", RelocKind::Peripheral}, {"MOVPF", "p,f", RelocKind::Goto},
                        {"MOVPF", "3,f", RelocKind::File},    {"MOVPF", "p,0x20", RelocKind::Peripheral}};
  for (const Case& c : cases) {
    ctx.Clear();
    ctx.Assemble(c.mnemonic, c.operands);
    // Stops here on a wrong count, since the next lines index emitted[0].
    ASSERT_EQ(ctx.emitted.size(), 1u);
    EXPECT_EQ(ctx.emitted[0].relocKind, c.kind) << c.mnemonic << " " << c.operands;
    EXPECT_TRUE(ctx.emitted[0].relocated) << c.mnemonic << " " << c.operands;
  }
}

}  // namespace
}  // namespace halvoren::encode
