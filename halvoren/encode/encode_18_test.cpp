// QOR18 core: every instruction against the data-sheet word, the access
// bank, relative and two-word branches, MOVFF destinations, LFSR, and the
// extended mode with its indexed operands.
#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

using test::EncodeCase;

// Encodes QOR18 source operands on a fake context and compares words, diagnostics and relocation
// requests. Its own Check clears ctx and sets the byte location before assembling, because
// relative branches depend on where they stand; location falls back to 0 when a row gives none.
// The helpers read the evaluations left by the last Check, so they have to be called right after
// the row they describe. Extended mode, object mode, radix and symbols survive the clearing and
// apply to the later rows of a test.
class Encode18Test : public ::testing::Test {
 protected:
  void SetUp() override { ctx.Core18(); }
  void Check(const EncodeCase& c, uint32_t location = 0) {
    ctx.Clear();
    ctx.location = location;
    // A fatal assertion returns from Check alone, so an unknown mnemonic skips the comparisons
    // below while the caller's loop goes on to its next row.
    ASSERT_TRUE(ctx.Assemble(c.mnemonic, c.operands)) << test::Describe(c);
    EXPECT_EQ(ctx.Words(), c.words) << test::Describe(c);
    EXPECT_EQ(ctx.Numbers(), c.diagnostics) << test::Describe(c);
  }
  // Kinds of the evaluations that could record a relocation.
  std::vector<RelocKind> EvaluatedKinds() const {
    std::vector<RelocKind> kinds;
    // Kinds are kept in evaluation order, which lets a test compare them with the order of the
    // emitted words.
    for (const auto& e : ctx.evaluations)
      if (e.allowRelocation) kinds.push_back(e.relocKind);
    return kinds;
  }
  // Returns true when no evaluation allowed a relocation, so it proves something only next to a
  // check that EvaluatedKinds is not empty.
  bool AllRelocatableInSectionMode() const {
    for (const auto& e : ctx.evaluations)
      if (e.allowRelocation && !e.sectionNameMode) return false;
    return true;
  }
  test::FakeEncodeContext ctx;
};

// Distances count words from the following instruction: BC 0x100 at 0 is (0x100 - 2) / 2 = 127,
// the furthest forward, and BRA 0 is -1, or 0x7FF in 11 bits. CALL 0x1234 is word address 0x91A,
// split into 0x1A in the first word and 0x09 in the second. When the access operand is left out,
// the address decides it: 0x7F and 0xF81 use the access bank, 0x80 is banked.
TEST_F(Encode18Test, EveryInstructionWithBoundaryOperands) {
  const EncodeCase cases[] = {
      {"ADDLW", "0xFF", {0x0FFF}},
      {"ADDWF", "0x20,1,1", {0x2720}},
      {"ADDWF", "0xFF,W,0", {0x24FF}},
      {"ADDWF", "0x7F", {0x267F}},  // default d = 1 without a message, access bank
      {"ADDWFC", "0x20,0,0", {0x2020}},
      {"ANDLW", "0x0F", {0x0B0F}},
      {"ANDWF", "0x20,1,0", {0x1620}},
      {"BC", "2", {0xE200}},
      {"BC", "0x100", {0xE27F}},
      {"BCF", "0x20,7,0", {0x9E20}},
      {"BN", "2", {0xE600}},
      {"BNC", "2", {0xE300}},
      {"BNN", "2", {0xE700}},
      {"BNOV", "2", {0xE500}},
      {"BNZ", "2", {0xE100}},
      {"BOV", "2", {0xE400}},
      {"BRA", "2", {0xD000}},
      {"BRA", "0", {0xD7FF}},  // BRA $
      {"BRA", "0x800", {0xD3FF}},
      {"BSF", "0xF81,0", {0x8081}},
      {"BSF", "0x100,7", {0x8F00}},
      {"BTFSC", "0xFD8,2", {0xB4D8}},
      {"BTFSS", "0xFD8,0", {0xA0D8}},
      {"BTG", "0xF8A,7", {0x7E8A}},
      {"BZ", "2", {0xE000}},
      {"CALL", "0x1234", {0xEC1A, 0xF009}},
      {"CALL", "0x1234,1", {0xED1A, 0xF009}},
      {"CALL", "0xFFFE", {0xECFF, 0xF07F}},
      {"CLRF", "0x20,1", {0x6B20}},
      {"CLRF", "0xFFF", {0x6AFF}},
      {"CLRWDT", "", {0x0004}},
      {"COMF", "0x20,1,0", {0x1E20}},
      {"CPFSEQ", "0x20,0", {0x6220}},
      {"CPFSGT", "0x120", {0x6520}},
      {"CPFSLT", "0x20,0", {0x6020}},
      {"DAW", "", {0x0007}},
      {"DCFSNZ", "0x20,0,0", {0x4C20}},
      {"DECF", "0x20,1,0", {0x0620}},
      {"DECFSZ", "0x20,1,0", {0x2E20}},
      {"GOTO", "0", {0xEF00, 0xF000}},
      {"GOTO", "0x1234", {0xEF1A, 0xF009}},
      {"GOTO", "0xFFFE", {0xEFFF, 0xF07F}},
      {"HALT", "", {0x0001}},
      {"INCF", "0x20,1,0", {0x2A20}},
      {"INCFSZ", "0x20,1,0", {0x3E20}},
      {"INFSNZ", "0x20,1,0", {0x4A20}},
      {"IORLW", "0x80", {0x0980}},
      {"IORWF", "0x20,0,0", {0x1020}},
      {"LFSR", "0,0x123", {0xEE01, 0xF023}},
      {"LFSR", "2,0xFFF", {0xEE2F, 0xF0FF}},
      {"MOVF", "0x20,0,0", {0x5020}},
      {"MOVFF", "0x123,0x456", {0xC123, 0xF456}},
      {"MOVFF", "0x20,0xFFC", {0xC020, 0xFFFC}},
      {"MOVLB", "15", {0x010F}},
      {"MOVLW", "0x55", {0x0E55}},
      {"MOVWF", "0x20,0", {0x6E20}},
      {"MOVWF", "0x80", {0x6F80}},   // above the access split: banked
      {"MOVWF", "0xF81", {0x6E81}},  // upper access bank
      {"MULLW", "0xFF", {0x0DFF}},
      {"MULWF", "0x20,0", {0x0220}},
      {"NEGF", "0x20,0", {0x6C20}},
      {"NOP", "", {0x0000}},
      {"POP", "", {0x0006}},
      {"PUSH", "", {0x0005}},
      {"RCALL", "2", {0xD800}},
      {"RCALL", "0", {0xDFFF}},
      {"RESET", "", {0x00FF}},
      {"RETFIE", "", {0x0010}},
      {"RETFIE", "1", {0x0011}},
      {"RETLW", "0xFF", {0x0CFF}},
      {"RETURN", "", {0x0012}},
      {"RETURN", "1", {0x0013}},
      {"RLCF", "0x20,1,0", {0x3620}},
      {"RLNCF", "0x20,1,0", {0x4620}},
      {"RRCF", "0x20,1,0", {0x3220}},
      {"RRNCF", "0x20,1,0", {0x4220}},
      {"SETF", "0x20,0", {0x6820}},
      {"SLEEP", "", {0x0003}},
      {"SUBFWB", "0x20,1,0", {0x5620}},
      {"SUBLW", "0x10", {0x0810}},
      {"SUBWF", "0x20,1,0", {0x5E20}},
      {"SUBWFB", "0x20,1,0", {0x5A20}},
      {"SWAPF", "0x20,1,0", {0x3A20}},
      {"TBLRD", "*", {0x0008}},
      {"TBLRD", "*+", {0x0009}},
      {"TBLRD", "*-", {0x000A}},
      {"TBLRD", "+*", {0x000B}},
      {"TBLWT", "*", {0x000C}},
      {"TBLWT", "*+", {0x000D}},
      {"TBLWT", "*-", {0x000E}},
      {"TBLWT", "+*", {0x000F}},
      {"TRAP", "", {0x00E0}},
      {"TRET", "", {0x00E1}},
      {"TSTFSZ", "0x20,0", {0x6620}},
      {"XORLW", "0xFF", {0x0AFF}},
      {"XORWF", "0x20,1,0", {0x1A20}},
  };
  for (const EncodeCase& c : cases) Check(c);
}

// A bracketed operand is an offset and encodes with access bit 0, so [5],W is 0x2405. A plain
// address below 0x60 must then be banked to stay distinct from an offset: 0x10 gives 0x2710, while
// [0x10] on MOVWF gives 0x6E10. ADDFSR holds the register number in bits 6 and 7: 0xE800 | 2<<6 |
// 63 = 0xE8BF.
TEST_F(Encode18Test, ExtendedInstructionsAndIndexedOperands) {
  ctx.extended = ExtendedMode::On;
  const EncodeCase cases[] = {
      {"ADDFSR", "2,63", {0xE8BF}},
      {"ADDFSR", "0,1", {0xE801}},
      {"ADDULNK", "63", {0xE8FF}},
      {"CALLW", "", {0x0014}},
      {"EMULDIS", "", {0x0016}},
      {"EMULEN", "", {0x0015}},
      {"MOVFX", "0x123", {0xF123}},
      {"MOVSF", "[0x7F],0xFFC", {0xEB7F, 0xFFFC}},
      {"MOVSS", "[1],[0x7F]", {0xEB81, 0xF07F}},
      {"PUSHL", "0xAB", {0xEAAB}},
      {"SUBFSR", "1,0x20", {0xE960}},
      {"SUBULNK", "0", {0xE9C0}},
      {"ADDWF", "[5],W", {0x2405}},
      {"ADDWF", "[0x5F],F", {0x265F}},
      {"BSF", "[3],1", {0x8203}},
      {"MOVWF", "[0x10]", {0x6E10}},
      {"ADDWF", "0x10", {0x2710}},  // below 0x60 is banked in extended mode
      {"ADDWF", "0x60", {0x2660}},
  };
  for (const EncodeCase& c : cases) Check(c);
}

// The accepted range and the mask can differ: offset 100 exceeds 95 but fits in 7 bits and stays
// 0x64, while 200 & 127 gives 0x48. Each operand is judged on its own, so ADDFSR 3,64 reports 126
// twice. Unbalanced or missing brackets get their own numbers, 166 to 168, and the offset is still
// encoded.
TEST_F(Encode18Test, ExtendedModeOperandErrors) {
  ctx.extended = ExtendedMode::On;
  const EncodeCase cases[] = {
      {"ADDWF", "0x10,1,0", {0x2610}, {171}},
      {"ADDWF", "[5],W,0", {0x2405}, {169}},
      {"ADDWF", "[100]", {0x2664}, {126}},        // offset 100 keeps its bits under mask 127
      {"ADDWF", "[5,W", {0x2405}, {167}},
      {"ADDWF", "5],W", {0x2405}, {166}},
      {"MOVSF", "1,0x20", {0xEB01, 0xF020}, {168}},
      {"MOVSF", "[1],0xFFD", {0xEB01, 0xFFFD}, {172}},  // both words still emitted
      {"MOVSF", "[1]", {0xEB01, 0xF000}, {128}},
      {"MOVSF", "[200],0x20", {0xEB48, 0xF020}, {126}},
      {"MOVSS", "[1],[2],[3]", {0xEB81, 0xF002}, {108}},
      {"ADDFSR", "3,64", {0xE8C0}, {126, 126}},
      {"ADDFSR", "1", {0xE840}, {128}},
      {"ADDULNK", "64", {0xE8C0}, {126}},
  };
  for (const EncodeCase& c : cases) Check(c);
  // Repeated because each Check clears the diagnostics, and the detail text of this row is read
  // next.
  Check({"ADDWF", "[100]", {0x2664}, {126}});
  EXPECT_EQ(ctx.DetailOf(126), "100 not between 0 and 95");
  Check({"MOVSS", "[1],[2],[3]", {0xEB81, 0xF002}, {108}});
  EXPECT_EQ(ctx.DetailOf(108), ",");
}

// The extended instructions must be refused both in the context's initial mode and with the mode
// explicitly Off. Brackets then lose their meaning: the whole text [5] reaches the expression
// evaluator, and none of the indexed-operand errors appear.
TEST_F(Encode18Test, WithoutExtendedModeBracketsAndExtendedRowsAreNotSpecial) {
  EXPECT_FALSE(ctx.Assemble("ADDFSR", "0,1"));
  EXPECT_FALSE(ctx.Assemble("MOVSF", "[1],2"));
  ctx.extended = ExtendedMode::Off;
  EXPECT_FALSE(ctx.Assemble("PUSHL", "1"));
  ctx.Clear();
  ctx.Assemble("ADDWF", "[5],W");
  ASSERT_FALSE(ctx.evaluations.empty());
  EXPECT_EQ(ctx.evaluations[0].text, "[5]");
  EXPECT_FALSE(ctx.Reported(169));
  EXPECT_FALSE(ctx.Reported(171));
}

// An odd branch target is reported and its low bit dropped, so GOTO 0x1235 encodes like 0x1234. BZ
// 0x102 is (0x102 - 2) / 2 = 128 words away, one more than the limit of 127, and its distance
// field ends up 0. LFSR 3 is out of range, yet the 3 stays in the word: 0xEE31.
TEST_F(Encode18Test, OperandChecksMaskAndStillEmit) {
  const EncodeCase cases[] = {
      {"MOVFF", "0x1000,0x20", {0xC000, 0xF020}, {302}},
      {"MOVFF", "0x20", {0xC020, 0xF000}, {128}},
      {"LFSR", "3,0x123", {0xEE31, 0xF023}, {126}},
      {"LFSR", "1,0x1000", {0xEE10, 0xF000}, {126}},
      {"LFSR", "0", {0xEE00, 0xF000}, {128}},
      {"TBLRD", "+", {0x0008}, {124}},
      {"BNZ", "3", {0xE100}, {226}},               // odd target
      {"BZ", "0x102", {0xE000}, {126}},            // offset 128
      {"GOTO", "0x1235", {0xEF1A, 0xF009}, {226}},
      {"GOTO", "0x10000", {0xEF00, 0xF000}, {126}},
      {"CALL", "0x20,2", {0xEC10, 0xF000}, {202}},
      {"ADDWF", "0x20,1,2", {0x2620}, {202}},
      {"MOVLB", "16", {0x0100}, {202}},
      {"MOVLW", "#0x41", {0x0E41}},
  };
  for (const EncodeCase& c : cases) Check(c);
  Check({"TBLRD", "+", {0x0008}, {124}});
  EXPECT_EQ(ctx.DetailOf(124), "+");
}

// With target 0 the distance is -(location + 2) / 2, so 0xFE gives exactly -128 and 0x100 gives
// -129. The 11-bit form behaves the same way around 0x7FE and 0x800. Each pair pins the limit from
// both sides.
TEST_F(Encode18Test, RelativeBranchLimitsBackwards) {
  Check({"BZ", "0", {0xE080}}, 0xFE);          // -128
  Check({"BZ", "0", {0xE07F}, {126}}, 0x100);  // -129
  Check({"BRA", "0", {0xD400}}, 0x7FE);        // -1024
  Check({"BRA", "0", {0xD3FF}, {126}}, 0x800); // -1025
}

// A target outside program memory (0..0xFFFF bytes here) is reported as
// that, with the target written whole, and not as a distance out of reach.
TEST_F(Encode18Test, RelativeBranchTargetOutsideProgramMemory) {
  // These targets lie near the branch, so their distance would be acceptable and the sole 126
  // comes from the target itself. The word is still computed from the distance: -10 at location 0
  // gives (-10 - 2) / 2 = -6, or 0xFA, and 0x10010 at 0xFFF0 gives 0x1E / 2 = 0x0F.
  const struct {
    const char* mnemonic;
    const char* target;
    uint32_t location;
    int radix;
    int32_t word;
    const char* detail;
  } cases[] = {
      {"BNZ", "-10", 0, 1, 0xE1FA, "-000A not between 0000 and FFFF"},
      {"BNZ", "-10", 0, 0, 0xE1FA, "-10 not between 0 and 65535"},
      {"BRA", "-2", 0, 2, 0xD7FE, "-00002 not between 00000 and 177777"},
      {"BRA", "0x10000", 0xFFFE, 1, 0xD000, "10000 not between 0000 and FFFF"},
      {"BZ", "0x10010", 0xFFF0, 1, 0xE00F, "10010 not between 0000 and FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mnemonic) + " " + c.target);
    // The detail is written in this radix: 0 is decimal, 1 hexadecimal and 2 octal, so the same
    // upper limit reads 65535, FFFF or 177777.
    ctx.radix = c.radix;
    Check({c.mnemonic, c.target, {c.word}, {126}}, c.location);
    EXPECT_EQ(ctx.DetailOf(126), c.detail);
  }
}

TEST_F(Encode18Test, MovffForbiddenDestinationDropsTheSecondWord) {
  for (const char* dst : {"0xFF9", "0xFFD", "0xFFE", "0xFFF"}) {
    // The temporary string behind c_str() lives until the end of this full expression, which
    // covers the whole Check call. Storing the row in a variable first would leave it with a
    // dangling pointer.
    Check({"MOVFF", (std::string("0x20,") + dst).c_str(), {0xC020}, {172}});
  }
  // 0xFFA sits between forbidden addresses and still gets both words, which shows that the ban
  // covers single registers and not a range.
  Check({"MOVFF", "0x20,0xFFA", {0xC020, 0xFFFA}});
  // Both operands reach the RAM check, source first. The list holds just this row because Check
  // clears what the earlier ones added.
  EXPECT_EQ(ctx.ramChecks, (std::vector<int32_t>{0x20, 0xFFA}));
}

// An address beyond one bank is cut to its low byte without a message: 0x1FF becomes 0xFF, with
// the bank left to the access bit. The RAM check that MOVFF operands go through does not happen
// here.
TEST_F(Encode18Test, FileOperandsAreNotCheckedAgainstBankOrRamMap) {
  Check({"ADDWF", "0x1FF,1,1", {0x27FF}});
  EXPECT_TRUE(ctx.ramChecks.empty());
}

// The two erratum messages are added to a valid LFSR without changing its words, and 314 has to
// precede 315.
TEST_F(Encode18Test, LfsrErratumMessagesComeFirst) {
  ctx.erratum = true;
  Check({"LFSR", "1,0x100", {0xEE11, 0xF000}, {314, 315}});
}

// The fast flag is an ordinary expression, so a symbol with the value 1 sets it just as a literal
// 1 does. The section forms need object mode; outside it they report 147 with their own mnemonic
// as the detail and emit both words with address 0.
TEST_F(Encode18Test, NamedFastOperandAndSectionFormsOutsideObjectMode) {
  ctx.symbols["FAST"] = 1;
  Check({"RETURN", "FAST", {0x0013}});
  Check({"SCNEND_LFSR", "1,.data", {0xEE10, 0xF000}, {147}});
  EXPECT_EQ(ctx.DetailOf(147), "SCNEND_LFSR");
  Check({"SCNSTART_LFSR", "2,.data", {0xEE20, 0xF000}, {147}});
  EXPECT_EQ(ctx.DetailOf(147), "SCNSTART_LFSR");
}

TEST_F(Encode18Test, ObjectModeRelocationsPerWord) {
  ctx.objectMode = true;
  ctx.relocatable = {"ext", ".sec"};
  // Leaving out the access operand causes a second evaluation, since the access bit also depends
  // on the open address. The word then records AccessBit; an explicit access operand leaves File
  // as its kind.
  Check({"ADDWF", "ext", {0x2600}});  // access bit left to the linker
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::File, RelocKind::AccessBit}));
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::AccessBit);
  Check({"ADDWF", "ext,1,1", {0x2700}});
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::File);
  EXPECT_TRUE(ctx.emitted[0].relocated);
  Check({"GOTO", "ext", {0xEF00, 0xF000}});
  // The address is split over two words, so it is evaluated once for each, with a kind that tells
  // which part belongs there.
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::Goto, RelocKind::Goto18Second}));
  EXPECT_TRUE(ctx.emitted[1].relocated);
  EXPECT_EQ(ctx.emitted[1].relocKind, RelocKind::Goto18Second);
  Check({"CALL", "ext,1", {0xED00, 0xF000}});
  Check({"LFSR", "1,ext", {0xEE10, 0xF000}});
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::LfsrFirst, RelocKind::LfsrSecond}));
  Check({"SCNEND_LFSR", "1,.sec", {0xEE10, 0xF000}});
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::ScnEndFirst, RelocKind::ScnEndSecond}));
  // Both evaluations have to treat .sec as a section name. The kinds compared just above show that
  // there are evaluations to examine.
  EXPECT_TRUE(AllRelocatableInSectionMode());
  Check({"SCNSTART_LFSR", "0,.sec", {0xEE00, 0xF000}});
  // SCNSTART_LFSR shares the kinds of a plain LFSR, whereas SCNEND_LFSR has a pair of its own.
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::LfsrFirst, RelocKind::LfsrSecond}));
  Check({"MOVFF", "ext,ext", {0xC000, 0xF000}});
  EXPECT_EQ(EvaluatedKinds(), (std::vector<RelocKind>{RelocKind::MovffSource, RelocKind::MovffDest}));
  EXPECT_TRUE(ctx.ramChecks.empty());
  Check({"BRA", "ext", {0xD000}});
  EXPECT_EQ(ctx.emitted[0].relocKind, RelocKind::RelBranch);
  // Switched on last, because the mode stays set and would change how the rows above treat their
  // operands.
  ctx.extended = ExtendedMode::On;
  // An indexed offset cannot be left to the linker: a relocatable name in brackets is reported as
  // 170 and encoded as offset 0.
  Check({"ADDWF", "[ext]", {0x2600}, {170}});
  Check({"ADDWF", "ext,1,0", {0x2600}});  // no Error[171] for a relocatable address
}

}  // namespace
}  // namespace halvoren::encode
