// QOR18 file-register encoders: f with destination, access bit or bit number,
// including the indexed literal offset form of extended mode.
#include <string>

#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

namespace {

// Result of parsing a file operand, ready for EmitOperandWord. The kind is File unless
// ParseFileAccess switches it to AccessBit.
struct FileAccess {
  int32_t f = 0;
  int32_t a = 0;
  bool relocated = false;
  RelocKind kind = RelocKind::File;
};

// Brackets of an indexed offset: Error[166] without "[", Error[167] without
// "]"; the brackets present are removed.
std::string_view StripBrackets(EncodeContext& ctx, std::string_view text) {
  const bool left = !text.empty() && text.front() == '[';
  const bool right = !text.empty() && text.back() == ']';
  if (!left) ctx.Report(166, {});
  if (!right) ctx.Report(167, {});
  if (left) text.remove_prefix(1);
  if (right && !text.empty()) text.remove_suffix(1);
  return TrimBlanks(text);
}

// One bracket is enough to count as indexed, so "[5" still reaches StripBrackets and gets its
// Error[167] instead of being evaluated as a plain address.
bool LooksIndexed(const EncodeContext& ctx, std::string_view text) {
  return ctx.Extended() == ExtendedMode::On && !text.empty() && (text.front() == '[' || text.back() == ']');
}

// f and a of a file operand.
FileAccess ParseFileAccess(EncodeContext& ctx, std::string_view fText, std::string_view aText) {
  FileAccess r;
  if (LooksIndexed(ctx, fText)) {
    const std::string_view offset = StripBrackets(ctx, fText);
    // An access operand has no place beside an indexed offset. It is reported, and the word is
    // still built with a = 0.
    if (!aText.empty()) ctx.Report(169, {});
    Operand o = EvaluateRelocatable(ctx, offset, RelocKind::File);
    // The 0 to 95 check applies only to an offset known now; a relocated one gets Error[170]
    // instead.
    if (o.relocated)
      ctx.Report(170, {});
    else
      CheckRangeError(ctx, o.value, 0, 95);
    r.f = o.value;
    r.relocated = o.relocated;
    return r;  // a = 0
  }
  if (ctx.ObjectMode()) {
    const Operand f = EvaluateRelocatable(ctx, fText, RelocKind::File);
    // With no access operand and a relocated f, neither field can be settled here. Both stay 0,
    // and the word is emitted with kind AccessBit instead of File.
    if (f.relocated && aText.empty()) {
      // A second relocation for the access bit.
      EvaluateRelocatable(ctx, fText, RelocKind::AccessBit);
      r.relocated = true;
      r.kind = RelocKind::AccessBit;
      return r;
    }
    r.f = f.value;
    r.relocated = f.relocated;
    r.a = ParseAccessBit(ctx, aText, f.value, f.relocated);
    return r;
  }
  r.f = EvaluateConstant(ctx, fText);
  r.a = ParseAccessBit(ctx, aText, r.f, false);
  return r;
}

}  // namespace

// The file and access operands are parsed before the destination, so their diagnostics come first.
// Only the low 8 bits of f enter the word: f = 0xF80, d = 1, a = 0 adds 0x200 + 0x80 to the
// opcode.
void EncodeFileDestAccess18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit first = SplitFirstOperand(operands);
  const OperandSplit second = SplitFirstOperand(first.rest);
  const FileAccess fa = ParseFileAccess(ctx, first.first, second.rest);
  const int32_t d = ParseDestination(ctx, second.first);
  EmitOperandWord(ctx, fa.kind, fa.relocated, opcode + 512 * d + 256 * fa.a + (fa.f & 0xFF));
}

void EncodeFileAccess18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit parts = SplitFirstOperand(operands);
  const FileAccess fa = ParseFileAccess(ctx, parts.first, parts.rest);
  EmitOperandWord(ctx, fa.kind, fa.relocated, opcode + 256 * fa.a + (fa.f & 0xFF));
}

// The bit number is evaluated before the file operand, so its diagnostics come first although it
// is written second. It sits above the access bit: b = 7, a = 1, f = 0x20 adds 0xE00 + 0x100 +
// 0x20 = 0xF20.
void EncodeBitAccess18(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const OperandSplit first = SplitFirstOperand(operands);
  const OperandSplit second = SplitFirstOperand(first.rest);
  ReportIfMissing(ctx, second.first);
  int32_t b = EvaluateConstant(ctx, second.first);
  CheckRangeWarn(ctx, b, 0, 7);
  const FileAccess fa = ParseFileAccess(ctx, first.first, second.rest);
  EmitOperandWord(ctx, fa.kind, fa.relocated, opcode + 512 * b + 256 * fa.a + (fa.f & 0xFF));
}

}  // namespace halvoren::encode
