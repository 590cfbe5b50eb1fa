// Encoders of the two QOR17 cores.
#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

namespace {

// Table pointer selector t or increment flag i (0 or 1).
int32_t TableFlag(EncodeContext& ctx, std::string_view text) {
  int32_t v = EvaluateConstant(ctx, text);
  CheckRangeWarn(ctx, v, 0, 1);
  return v;
}

// Peripheral register p of MOVFP/MOVPF: kind 5, Message[302] outside 0..31.
Operand PeripheralRegister(EncodeContext& ctx, std::string_view text) {
  // The limit of 31 matches the 5-bit field that EmitMoveWord masks with 0x1F.
  Operand p = EvaluateRelocatable(ctx, text, RelocKind::Peripheral);
  if (!p.relocated) CheckRangeBank(ctx, p.value, 0, 31);
  return p;
}

// MOVFP and MOVPF: the listing's relocation state combines both operands.
void EmitMoveWord(EncodeContext& ctx, uint16_t opcode, const Operand& f, const Operand& p) {
  // One word can carry only one kind for the listing: File when just f is relocated, Goto when
  // both are, Peripheral in the remaining cases. In the word, p sits above f: p = 0x12 and f =
  // 0x34 add 0x1234.
  RelocKind kind = RelocKind::Peripheral;
  if (f.relocated) kind = p.relocated ? RelocKind::Goto : RelocKind::File;
  EmitOperandWord(ctx, kind, f.relocated || p.relocated, opcode + ((p.value & 0x1F) << 8) + (f.value & 0xFF));
}

}  // namespace

void EncodeFileDest17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand f = FileRegister(ctx, parts.first);
  const int32_t d = ParseDestination(ctx, parts.rest);
  // The file address fills the whole low byte, so d is placed at bit 8 and d = 1 adds 0x100.
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (d << 8) + (f.value & 0xFF));
}

void EncodeMovwf17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const Operand f = FileRegister(ctx, StripHash(operands));
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (f.value & 0xFF));
}

void EncodeBit17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand f = FileRegister(ctx, parts.first);
  // A missing bit number is reported but does not stop the encoding. The word is still emitted, so
  // the addresses of the following code do not shift.
  ReportIfMissing(ctx, parts.rest);
  int32_t b = EvaluateConstant(ctx, parts.rest);
  CheckRangeWarn(ctx, b, 0, 7);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (b << 8) + (f.value & 0xFF));
}

void EncodeBranch17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // 0xE000 is the CALL base; it affects the relocation kind and not the address field.
  const RelocKind kind = opcode == 0xE000 ? RelocKind::Call : RelocKind::Goto;
  Operand t = EvaluateRelocatable(ctx, operands, kind);
  if (!t.relocated) {
    const int32_t here = static_cast<int32_t>(ctx.LocationCounter() / 2);
    // Bits 13 to 15 of target and current word must agree, since the instruction holds 13 address
    // bits. A branch from word 0x1FFE to 0x2005 compares 0 with 1 and is an error, and the field
    // then gets 5.
    if (((t.value >> 13) & 7) != ((here >> 13) & 7)) ctx.Report(126, operands);
    t.value &= 0x1FFF;
    CheckProgramAddress(ctx, t.value);
  }
  EmitOperandWord(ctx, kind, t.relocated, opcode + t.value);
}

void EncodeLcall17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand t = EvaluateRelocatable(ctx, operands, RelocKind::Low);
  if (!t.relocated) CheckProgramAddress(ctx, t.value);
  // Only the low byte of the target is encoded, 0x34 for 0x1234. The upper part has no place in
  // this word, and no page comparison is made.
  EmitOperandWord(ctx, RelocKind::Low, t.relocated, opcode + (t.value & 0xFF));
}

void EncodeMovlb17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand k = EvaluateRelocatable(ctx, StripHash(operands), RelocKind::Movlb);
  if (!k.relocated) CheckRangeWarn(ctx, k.value, 0, 15);
  EmitOperandWord(ctx, RelocKind::Movlb, k.relocated, opcode + k.value);
}

void EncodeMovlr17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand k = EvaluateRelocatable(ctx, StripHash(operands), RelocKind::Movlr);
  if (!k.relocated) CheckRangeWarn(ctx, k.value, 0, 15);
  // The value goes to bits 4 to 7, so k = 3 adds 0x30, whereas EncodeMovlb17 puts its value in the
  // low bits.
  EmitOperandWord(ctx, RelocKind::Movlr, k.relocated, opcode + 16 * k.value);
}

// Three operands t,i,f are taken apart by splitting twice. For t = 1, i = 1 and f = 0x20 the
// opcode grows by 512 + 256 + 0x20 = 0x320.
void EncodeTable17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit first = SplitFirstOperand(operands);
  const OperandSplit second = SplitFirstOperand(first.rest);
  const int32_t t = TableFlag(ctx, first.first);
  ReportIfMissing(ctx, second.first);
  const int32_t i = TableFlag(ctx, second.first);
  // f is asked for only when i was given. An operand of just "1" therefore gets one Error[128] for
  // i and not a second one for f.
  if (!second.first.empty()) ReportIfMissing(ctx, second.rest);
  const Operand f = FileRegister(ctx, second.rest);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + 512 * t + 256 * i + (f.value & 0xFF));
}

void EncodeTableLatch17(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const int32_t t = TableFlag(ctx, parts.first);
  ReportIfMissing(ctx, parts.rest);
  const Operand f = FileRegister(ctx, parts.rest);
  // t is at bit 9 as in EncodeTable17; with no increment flag in this form, bit 8 is left to the
  // opcode.
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + 512 * t + (f.value & 0xFF));
}

void EncodeMovfp(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand f = FileRegister(ctx, StripHash(parts.first));
  ReportIfMissing(ctx, parts.rest);
  const Operand p = PeripheralRegister(ctx, parts.rest);
  EmitMoveWord(ctx, opcode, f, p);
}

// The operands come in the reverse order of MOVFP, p first, but the word layout is the same. f is
// still evaluated before p, so relocations arise in the same order in both routines.
void EncodeMovpf(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  ReportIfMissing(ctx, parts.rest);
  const Operand f = FileRegister(ctx, parts.rest);
  const Operand p = PeripheralRegister(ctx, parts.first);
  EmitMoveWord(ctx, opcode, f, p);
}

}  // namespace halvoren::encode
