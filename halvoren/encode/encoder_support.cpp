/*
 * Operand evaluation and word output pass through these helpers: an encoder gets an Operand,
 * checks and places its value, then hands its relocated flag back when the word is emitted.
 */
#include "halvoren/encode/encoder_support.h"

#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

Operand EvaluateRelocatable(EncodeContext& ctx, std::string_view text, RelocKind kind) {
  ctx.SetRelocKind(kind);
  Operand op;
  op.value = ctx.Evaluate(text, ctx.ObjectMode());
  op.relocated = ctx.RelocRecorded();
  if (op.relocated) op.value = 0;
  return op;
}

int32_t EvaluateConstant(EncodeContext& ctx, std::string_view text) { return ctx.Evaluate(text, false); }

Operand FileRegister(EncodeContext& ctx, std::string_view text) {
  Operand f = EvaluateRelocatable(ctx, text, RelocKind::File);
  if (!f.relocated) {
    ctx.CheckRamAddress(f.value);
    CheckRangeBank(ctx, f.value, 0, ctx.MaxFileRegister());
  }
  return f;
}

void CheckProgramAddress(EncodeContext& ctx, int32_t& target) {
  ctx.CheckRomAddress(target);
  CheckRangeError(ctx, target, 0, ctx.MaxProgramAddress());
}

void EmitOperandWord(EncodeContext& ctx, RelocKind kind, bool relocated, int32_t word) {
  ctx.SetRelocKind(kind);
  // Evaluations made since the operand was read have reset this flag, so it is set again just
  // before the word goes out.
  ctx.SetRelocRecorded(relocated);
  ctx.EmitWord(word);
}

// It only reports; the encoders that call it carry on with the empty text.
bool ReportIfMissing(EncodeContext& ctx, std::string_view text) {
  if (!text.empty()) return false;
  ctx.Report(128, {});
  return true;
}

}  // namespace halvoren::encode
