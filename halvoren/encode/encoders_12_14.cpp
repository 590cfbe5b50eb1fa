// Encoders of the 12-bit and 14-bit cores. The two cores share their operand
// forms and differ in field positions, page size and page-bit words.
#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/instruction_set.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/encode/range_check.h"
#include "halvoren/encode/selection_words.h"

namespace halvoren::encode {

namespace {

// Holds what differs between the two cores, so that FileDest, Bit, Negf and LongBranch are written
// once and take k12 or k14.
struct MidrangeLayout {
  int fieldShift;        // position of d and b above the file address
  int32_t comfToFile;    // COMF f,1 without f (first word of NEGF)
  int32_t incf;          // INCF base (second word of NEGF)
  int pageShift;         // first page bit of a program address
  int32_t pageSize;      // words per program page
  int32_t gotoMask;      // address field of GOTO
  // The digit counts page bits: 0 is bit pageShift of the target, 1 is the bit above it.
  int32_t setBit0, clearBit0, setBit1, clearBit1;  // page-bit words of LGOTO/LCALL
};

// pageSize must equal 1 << pageShift and gotoMask must be pageSize - 1, as in both rows: 1 << 9 is
// 512 with mask 0x1FF, and 1 << 11 is 2048 with mask 0x7FF.
constexpr MidrangeLayout k12{5, 0x260, 0x280, 9, 512, 0x1FF, 0x5A3, 0x4A3, 0x5C3, 0x4C3};
constexpr MidrangeLayout k14{7, 0x980, 0xA00, 11, 2048, 0x7FF, 0x158A, 0x118A, 0x160A, 0x120A};

int32_t WordAddress(const EncodeContext& ctx) { return static_cast<int32_t>(ctx.LocationCounter() / 2); }

// Message[306] when the target lies in another page than the current word.
void PageTest(EncodeContext& ctx, const MidrangeLayout& l, int32_t target) {
  // Two page bits are compared. With k12, target 0x3FF is in page 1, so a word at 0x100 (page 0)
  // gets the message and a word at 0x200 (page 1) does not.
  if (((target >> l.pageShift) & 3) != ((WordAddress(ctx) >> l.pageShift) & 3)) ctx.Report(306, {});
}

// The register address goes in the low bits and d just above it. INCF with f = 0x0C and d = 1
// gives 0x280 + 0x20 + 0x0C = 0x2AC on the 12-bit core and 0xA00 + 0x80 + 0x0C = 0xA8C on the
// 14-bit core.
void FileDest(EncodeContext& ctx, const MidrangeLayout& l, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand f = FileRegister(ctx, parts.first);
  const int32_t d = ParseDestination(ctx, parts.rest);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (d << l.fieldShift) + (f.value & 0xFF));
}

// The bit number takes the place d has in FileDest: b = 3 adds 0x60 with k12 and 0x180 with k14.
// It must be constant, so only f can carry a relocation.
void Bit(EncodeContext& ctx, const MidrangeLayout& l, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand f = FileRegister(ctx, parts.first);
  ReportIfMissing(ctx, parts.rest);
  int32_t b = EvaluateConstant(ctx, parts.rest);
  CheckRangeWarn(ctx, b, 0, 7);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (b << l.fieldShift) + (f.value & 0xFF));
}

// NEGF f,d: COMF f,1 then INCF f,d; a relocatable f is evaluated again so
// each word carries its own relocation.
void Negf(EncodeContext& ctx, const MidrangeLayout& l, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  Operand f = FileRegister(ctx, parts.first);
  const int32_t d = ParseDestination(ctx, parts.rest);
  // The first word always writes the complement back to f, because INCF has to read it there; the
  // caller's d applies to the second word alone.
  EmitOperandWord(ctx, RelocKind::File, f.relocated, l.comfToFile + (f.value & 0xFF));
  if (f.relocated) f = EvaluateRelocatable(ctx, parts.first, RelocKind::File);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, l.incf + (d << l.fieldShift) + (f.value & 0xFF));
}

// LCALL/LGOTO: page-bit words, then the CALL or GOTO word.
void LongBranch(EncodeContext& ctx, const MidrangeLayout& l, uint16_t opcode, std::string_view operands,
                bool lowHalfTest, EncoderFn finalWord) {
  // Outside object mode the target is known at once and all three words are written here. With k14
  // and t = 0x1234, bits 11 and 12 are 0 and 1, so the words are 0x118A, 0x160A and opcode +
  // 0x234.
  if (!ctx.ObjectMode()) {
    int32_t t = EvaluateConstant(ctx, operands);
    CheckProgramAddress(ctx, t);
    ctx.Report(307, {});
    ctx.EmitWord(((t >> l.pageShift) & 1) ? l.setBit0 : l.clearBit0);
    ctx.EmitWord(((t >> (l.pageShift + 1)) & 1) ? l.setBit1 : l.clearBit1);
    // The 12-bit CALL has 8 address bits. Uncut, t = 0x1A5 would carry into the opcode, 0x900 +
    // 0x1A5 = 0xAA5; cut to 0xA5 it gives 0x9A5.
    if (lowHalfTest && (t & 0x100)) {
      ctx.Report(120, "must be in low half of page");
      t &= 0xFF;
    }
    ctx.EmitWord(opcode + (t & l.gotoMask));
    return;
  }
  // The device size decides how many page-bit words are needed: a highest address of 0xFFF with
  // 2048-word pages makes 2 pages, for which one bit is enough.
  const int32_t pages = (ctx.MaxProgramAddress() + 1) / l.pageSize;
  if (pages > 1) {
    const Operand t = EvaluateRelocatable(ctx, operands, RelocKind::PageBits);
    if (t.relocated) {
      // The page is not known yet, so zero words marked as relocated hold the place: one for two
      // pages, two for more.
      EmitOperandWord(ctx, RelocKind::PageBits, true, 0);
      if (pages > 2) EmitOperandWord(ctx, RelocKind::PageBits, true, 0);
    } else {
      EmitPageselWords(ctx, t.value, pages, false);
    }
  } else {
    ctx.Report(312, {});
  }
  // The final encoder evaluates the operand text again. That gives the CALL or GOTO word a
  // relocation of its own kind, and its page test uses the address reached after the page-bit
  // words.
  finalWord(ctx, opcode, operands);
}

}  // namespace

// --- 12-bit core ---

void EncodeTris12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand k = EvaluateRelocatable(ctx, operands, RelocKind::Tris12);
  // A relocated k holds the placeholder 0, which is outside 5..9 and would raise a false error, so
  // the check is skipped for it.
  if (!k.relocated) CheckRangeError(ctx, k.value, 5, 9);
  EmitOperandWord(ctx, RelocKind::Tris12, k.relocated, opcode + k.value);
}

void EncodeFileDest12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  FileDest(ctx, k12, opcode, operands);
}

void EncodeTstf12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const Operand f = FileRegister(ctx, operands);
  // 0x20 is d = 1 at the k12 position (1 << 5). The operand has no d, so the destination is fixed
  // to the register itself.
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + 0x20 + (f.value & 0xFF));
}

// The table opcode is unused because both words come from the layout.
void EncodeNegf12(EncodeContext& ctx, uint16_t, std::string_view operands) { Negf(ctx, k12, operands); }

void EncodeBit12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Bit(ctx, k12, opcode, operands);
}

void EncodeGoto12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand t = EvaluateRelocatable(ctx, operands, RelocKind::Goto);
  if (!t.relocated) {
    CheckProgramAddress(ctx, t.value);
    PageTest(ctx, k12, t.value);
  }
  // Nine address bits fit, so 0x2A5 leaves 0x0A5; the dropped page bits are what PageTest looked
  // at.
  EmitOperandWord(ctx, RelocKind::Goto, t.relocated, opcode + (t.value & 0x1FF));
}

void EncodeCall12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand t = EvaluateRelocatable(ctx, operands, RelocKind::Call);
  if (!t.relocated) {
    CheckProgramAddress(ctx, t.value);
    PageTest(ctx, k12, t.value);
    // One address bit fewer than GOTO: bit 8 has no place in the word. The error is reported and
    // the word still goes out with the low 8 bits.
    if (t.value & 0x100) ctx.Report(120, "must be in low half of page");
  }
  EmitOperandWord(ctx, RelocKind::Call, t.relocated, opcode + (t.value & 0xFF));
}

void EncodeLongBranch12(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // 0x900 is the CALL base. It selects both the low-half test and the encoder of the last word.
  const bool isCall = opcode == 0x900;
  LongBranch(ctx, k12, opcode, operands, isCall, isCall ? EncodeCall12 : EncodeGoto12);
}

void EncodeReturn12(EncodeContext& ctx, uint16_t opcode, std::string_view) {
  ctx.Report(227, {});
  ctx.EmitWord(opcode);
}

// --- 14-bit core ---

void EncodeInherent14(EncodeContext& ctx, uint16_t opcode, std::string_view) {
  if (opcode == 0x0062) ctx.Report(224, {});  // OPTION
  ctx.EmitWord(opcode);
}

void EncodeTris14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  ctx.Report(224, {});
  Operand k = EvaluateRelocatable(ctx, operands, RelocKind::Tris14);
  if (!k.relocated) CheckRangeError(ctx, k.value, 5, 7);
  EmitOperandWord(ctx, RelocKind::Tris14, k.relocated, opcode + k.value);
}

void EncodeFileDest14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  FileDest(ctx, k14, opcode, operands);
}

void EncodeTstf14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const Operand f = FileRegister(ctx, operands);
  // 0x80 is d = 1 at the k14 position (1 << 7).
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + 0x80 + (f.value & 0xFF));
}

void EncodeNegf14(EncodeContext& ctx, uint16_t, std::string_view operands) { Negf(ctx, k14, operands); }

void EncodeBit14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Bit(ctx, k14, opcode, operands);
}

void EncodeBranch14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // Both instructions have the same 11-bit address field, so the opcode matters here only for the
  // relocation kind.
  const RelocKind kind = opcode == 0x2000 ? RelocKind::Call : RelocKind::Goto;
  Operand t = EvaluateRelocatable(ctx, operands, kind);
  if (!t.relocated) {
    CheckProgramAddress(ctx, t.value);
    PageTest(ctx, k14, t.value);
  }
  EmitOperandWord(ctx, kind, t.relocated, opcode + (t.value & 0x7FF));
}

void EncodeLongBranch14(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // No low-half test is needed, because the 14-bit CALL holds all 11 address bits of a page.
  // EncodeBranch14 serves as the last step for both forms.
  LongBranch(ctx, k14, opcode, operands, false, EncodeBranch14);
}

// The base 0x000C is fixed here and the table opcode ignored. k has to be constant even in object
// mode; k = 2 gives 0x000E.
void EncodeSetlat(EncodeContext& ctx, uint16_t, std::string_view operands) {
  int32_t k = EvaluateConstant(ctx, operands);
  CheckRangeWarn(ctx, k, 0, 3);
  ctx.EmitWord(0x000C + k);
}

}  // namespace halvoren::encode
