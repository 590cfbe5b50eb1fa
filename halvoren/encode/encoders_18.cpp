// QOR18 encoders other than the file-register forms: branches, two-word
// moves, FSR loads, table access and the extended-mode instructions.
#include <string>

#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

namespace {

// PCL, TOSL, TOSH and TOSU may not be written by MOVFF or MOVSF.
bool IsForbiddenMoveDestination(int32_t address) {
  return address == 0xFF9 || (address >= 0xFFD && address <= 0xFFF);
}

// Word offset of a relative branch from the word after this one. The byte
// addresses are halved as unsigned values.
int32_t BranchOffset(EncodeContext& ctx, int32_t target) {
  // An odd byte target gets Warning[226]; the halving below then drops its low bit.
  if (target & 1) ctx.Report(226, {});
  // The 64-bit type lets the difference go negative, where unsigned 32-bit arithmetic would wrap.
  // A branch at byte 0x200 to byte 0x100 gives 0x80 - 0x100 - 1 = -129, one word too far for a
  // conditional branch; a branch to itself gives -1.
  const int64_t to = static_cast<uint32_t>(target) >> 1;
  const int64_t here = ctx.LocationCounter() >> 1;
  return static_cast<int32_t>(to - here - 1);
}

void RelativeBranch(EncodeContext& ctx, uint16_t opcode, std::string_view operands, RelocKind kind, int32_t low,
                    int32_t high, int32_t mask) {
  const Operand t = EvaluateRelocatable(ctx, operands, kind);
  // The offset stays 0 for a relocatable target, whose distance is not known yet.
  int32_t w = 0;
  if (!t.relocated) {
    w = BranchOffset(ctx, t.value);
    // A target outside program memory is that fault, not a distance.
    if (CheckInProgramMemory(ctx, t.value)) CheckRangeError(ctx, w, low, high);
  }
  // The mask turns a negative offset into a two's complement field: -2 becomes 0xFE with mask 0xFF
  // and 0x7FE with mask 0x7FF. It also keeps the sign bits out of the opcode.
  EmitOperandWord(ctx, kind, t.relocated, opcode + (w & mask));
}

// Target of GOTO and CALL as a word address, after the program address rule.
Operand AbsoluteTarget(EncodeContext& ctx, std::string_view text, RelocKind kind) {
  Operand t = EvaluateRelocatable(ctx, text, kind);
  if (!t.relocated) {
    // This check has to come before the halving, because MaxProgramAddress is in bytes on QOR18.
    CheckProgramAddress(ctx, t.value);
    if (t.value & 1) ctx.Report(226, {});
    // Byte address 0x1234 becomes word address 0x091A. The first word of the instruction then
    // takes 0x1A and the second becomes 0xF009.
    t.value = static_cast<int32_t>(static_cast<uint32_t>(t.value) >> 1);
  }
  return t;
}

// Second word of GOTO and CALL: a relocatable target is evaluated again so
// the word gets its own relocation.
void EmitLongTargetWord(EncodeContext& ctx, std::string_view text, Operand t) {
  if (t.relocated) t = EvaluateRelocatable(ctx, text, RelocKind::Goto18Second);
  // The first word already holds the low 8 bits of the word address, so the shift leaves the next
  // 12 for this one.
  EmitOperandWord(ctx, RelocKind::Goto18Second, t.relocated, 0xF000 + ((t.value >> 8) & 0xFFF));
}

// FSR number of LFSR and its section forms: 0..2, never relocatable.
int32_t FsrNumber(EncodeContext& ctx, std::string_view text) {
  ReportIfMissing(ctx, text);
  int32_t f = EvaluateConstant(ctx, text);
  CheckRangeError(ctx, f, 0, 2);
  return f;
}

// LFSR f,k and SCNSTART_LFSR / SCNEND_LFSR f,section.
void LoadFsr(EncodeContext& ctx, uint16_t opcode, std::string_view operands, RelocKind firstKind, RelocKind secondKind,
             std::string_view sectionForm) {
  // An affected device gets both messages on every FSR load; the encoding itself does not change.
  if (ctx.LfsrErratum()) {
    ctx.Report(314, {});
    ctx.Report(315, {});
  }
  const OperandSplit parts = SplitFirstOperand(operands);
  const int32_t f = FsrNumber(ctx, parts.first);
  ReportIfMissing(ctx, parts.rest);
  // sectionForm does two jobs: when not empty it makes the second operand a section name, and it
  // is the detail text of Error[147].
  const bool section = !sectionForm.empty();
  // Section name mode is switched on for this one evaluation only, so the FSR number and the
  // operands of later lines are read in the ordinary way. The relocation kind is a parameter
  // because the same text may be evaluated once for each word.
  auto evaluateK = [&](RelocKind kind) {
    if (section) ctx.SetSectionNameMode(true);
    Operand k = EvaluateRelocatable(ctx, parts.rest, kind);
    if (section) ctx.SetSectionNameMode(false);
    return k;
  };
  Operand k;
  // Section forms work only in object mode. Otherwise k keeps its default 0 and both words are
  // still emitted, so the instruction keeps its length.
  if (section && !ctx.ObjectMode()) {
    ctx.Report(147, sectionForm);
  } else {
    k = evaluateK(firstKind);
    if (!k.relocated) CheckRangeError(ctx, k.value, 0, 4095);
  }
  // The 12-bit k is split over two words: with f = 1 and k = 0x3A5 the first adds 0x10 + 3 and the
  // second is 0xF0A5. The mask on f keeps a number that failed its check inside the two-bit field.
  EmitOperandWord(ctx, firstKind, k.relocated, opcode + 16 * (f & 3) + ((k.value >> 8) & 0xF));
  // Each word needs a relocation of its own, so a relocatable k is evaluated again under the kind
  // of the second word, after the first has been emitted.
  if (k.relocated) k = evaluateK(secondKind);
  EmitOperandWord(ctx, secondKind, k.relocated, 0xF000 + (k.value & 0xFF));
}

// Bracketed offset of MOVSF and MOVSS: Error[168] with neither bracket,
// Error[166]/[167] with one missing, Error[170] for a relocation, 0..127.
Operand StackOffset(EncodeContext& ctx, std::string_view text) {
  // The brackets are looked at separately, so that each fault gets its own error. The text between
  // them is evaluated in every case, and the callers still get an operand to emit.
  const bool left = !text.empty() && text.front() == '[';
  const bool right = !text.empty() && text.back() == ']';
  if (!left && !right) {
    ctx.Report(168, {});
  } else {
    if (!left) ctx.Report(166, {});
    if (!right) ctx.Report(167, {});
  }
  if (left) text.remove_prefix(1);
  if (right && !text.empty()) text.remove_suffix(1);
  Operand z = EvaluateRelocatable(ctx, TrimBlanks(text), RelocKind::Low);
  if (z.relocated)
    ctx.Report(170, {});
  else
    CheckRangeError(ctx, z.value, 0, 127);
  return z;
}

// Full 12-bit data address of MOVFF, MOVFX: RAM map, then Message[302].
Operand DataAddress(EncodeContext& ctx, std::string_view text, RelocKind kind) {
  Operand v = EvaluateRelocatable(ctx, text, kind);
  if (!v.relocated) {
    ctx.CheckRamAddress(v.value);
    CheckRangeBank(ctx, v.value, 0, 4095);
  }
  return v;
}

}  // namespace

void EncodeCondBranch18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // The 8-bit signed offset counts words from the next instruction. A branch at byte 0x100 reaches
  // from byte 0x002 to byte 0x200.
  RelativeBranch(ctx, opcode, operands, RelocKind::CondBranch, -128, 127, 0xFF);
}

void EncodeRelBranch18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // Same rule with an 11-bit offset; the limits -1024 and 1023 belong to mask 0x7FF and must
  // change together with it.
  RelativeBranch(ctx, opcode, operands, RelocKind::RelBranch, -1024, 1023, 0x7FF);
}

void EncodeGoto18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const Operand t = AbsoluteTarget(ctx, operands, RelocKind::Goto);
  EmitOperandWord(ctx, RelocKind::Goto, t.relocated, opcode + (t.value & 0xFF));
  EmitLongTargetWord(ctx, operands, t);
}

void EncodeCall18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand t = AbsoluteTarget(ctx, parts.first, RelocKind::Call);
  // s is read before the first word is emitted because it shares that word, at bit 8 just above
  // the low target byte: s = 1 adds 0x100.
  const int32_t s = ParseOptionalBit(ctx, parts.rest);
  EmitOperandWord(ctx, RelocKind::Call, t.relocated, opcode + 256 * s + (t.value & 0xFF));
  EmitLongTargetWord(ctx, parts.first, t);
}

void EncodeFastReturn18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // Here the optional flag is bit 0 of the single word.
  ctx.EmitWord(opcode + ParseOptionalBit(ctx, operands));
}

void EncodeMovlb18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand k = EvaluateRelocatable(ctx, StripHash(operands), RelocKind::Movlb);
  if (!k.relocated) CheckRangeWarn(ctx, k.value, 0, 15);
  EmitOperandWord(ctx, RelocKind::Movlb, k.relocated, opcode + k.value);
}

void EncodeTable18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // The order is part of the encoding, since the index is added to the opcode: "*-" adds 2. Moving
  // an entry would change the emitted words.
  static constexpr std::string_view kModes[] = {"*", "*+", "*-", "+*"};
  int mode = -1;
  for (int i = 0; i < 4; ++i)
    if (operands == kModes[i]) mode = i;
  // The comparison is exact, so a blank inside as in "* +" matches nothing. After the error, mode
  // 0 is used so that one word is still emitted.
  if (mode < 0) {
    ctx.Report(124, operands);
    mode = 0;
  }
  ctx.EmitWord(opcode + mode);
}

void EncodeMovff18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const Operand src = DataAddress(ctx, parts.first, RelocKind::MovffSource);
  // Emitting the source word first advances the location counter, so the destination is evaluated
  // at the address of the second word.
  EmitOperandWord(ctx, RelocKind::MovffSource, src.relocated, opcode + src.value);
  ReportIfMissing(ctx, parts.rest);
  const Operand dst = DataAddress(ctx, parts.rest, RelocKind::MovffDest);
  if (!dst.relocated && IsForbiddenMoveDestination(dst.value)) {
    ctx.Report(172, {});
    return;
  }
  EmitOperandWord(ctx, RelocKind::MovffDest, dst.relocated, 0xF000 + dst.value);
}

void EncodeLfsr18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  LoadFsr(ctx, opcode, operands, RelocKind::LfsrFirst, RelocKind::LfsrSecond, {});
}

void EncodeScnEndLfsr18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  // The end-of-section form has its own pair of relocation kinds, while the start form below
  // shares the pair of plain LFSR.
  LoadFsr(ctx, opcode, operands, RelocKind::ScnEndFirst, RelocKind::ScnEndSecond, "SCNEND_LFSR");
}

void EncodeScnStartLfsr18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  LoadFsr(ctx, opcode, operands, RelocKind::LfsrFirst, RelocKind::LfsrSecond, "SCNSTART_LFSR");
}

void EncodeFsrOffset18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  ReportIfMissing(ctx, parts.rest);
  int32_t f = EvaluateConstant(ctx, parts.first);
  int32_t k = EvaluateConstant(ctx, parts.rest);
  CheckRangeError(ctx, f, 0, 2);
  CheckRangeError(ctx, k, 0, 63);
  // f is placed at bits 6 and 7 above the 6-bit k, so f = 2 and k = 5 add 0x85. Both operands are
  // constants, which is why the word needs no relocation state.
  ctx.EmitWord(opcode + 64 * (f & 3) + (k & 0x3F));
}

void EncodeUlnk18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  int32_t k = EvaluateConstant(ctx, operands);
  CheckRangeError(ctx, k, 0, 63);
  // Same 6-bit k as in EncodeFsrOffset18, but with no FSR operand; bits 6 and 7 come from the
  // opcode.
  ctx.EmitWord(opcode + (k & 0x3F));
}

void EncodeMovsf18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  // A missing destination is reported before any fault of the bracketed source.
  ReportIfMissing(ctx, parts.rest);
  const Operand zs = StackOffset(ctx, parts.first);
  EmitOperandWord(ctx, RelocKind::Low, zs.relocated, opcode + (zs.value & 0x7F));
  Operand fd = EvaluateRelocatable(ctx, parts.rest, RelocKind::MovffDest);
  if (!fd.relocated) {
    ctx.CheckRamAddress(fd.value);
    if (IsForbiddenMoveDestination(fd.value)) ctx.Report(172, {});
    CheckRangeError(ctx, fd.value, 0, 4095);
  }
  // For "[5],0x123" the first word is opcode + 5 and this one is 0xF123. The mask keeps an address
  // that failed the range check from changing the 0xF marker in the top four bits.
  EmitOperandWord(ctx, RelocKind::MovffDest, fd.relocated, 0xF000 + (fd.value & 0xFFF));
}

void EncodeMovss18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit first = SplitFirstOperand(operands);
  const OperandSplit second = SplitFirstOperand(first.rest);
  ReportIfMissing(ctx, second.first);
  // A second comma means a third operand, which this instruction does not have. Error[108] is
  // reported and the extra text is left unread.
  if (second.hadComma) ctx.Report(108, ",");
  const Operand zs = StackOffset(ctx, first.first);
  EmitOperandWord(ctx, RelocKind::Low, zs.relocated, opcode + (zs.value & 0x7F));
  // Both operands are bracketed offsets under the same rule, so "[1],[2]" gives opcode + 1 and
  // 0xF002.
  const Operand zd = StackOffset(ctx, second.first);
  EmitOperandWord(ctx, RelocKind::Low, zd.relocated, 0xF000 + (zd.value & 0x7F));
}

void EncodeMovfx18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  // The address follows the rule of the MOVFF source, with the same RAM map check, 0..4095 limit
  // and relocation kind.
  const Operand f = DataAddress(ctx, parts.first, RelocKind::MovffSource);
  EmitOperandWord(ctx, RelocKind::MovffSource, f.relocated, opcode + f.value);
}

}  // namespace halvoren::encode
