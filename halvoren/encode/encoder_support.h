#pragma once
// Evaluation and operand rules shared by the encoders of every core.
#include <cstdint>
#include <string_view>

#include "halvoren/encode/encode_context.h"

namespace halvoren::encode {


struct Operand {
  int32_t value = 0;
  bool relocated = false;  // a relocation was recorded; the value is the placeholder 0
};

// Stores `kind` and evaluates, with relocation allowed exactly in object mode.
Operand EvaluateRelocatable(EncodeContext& ctx, std::string_view text, RelocKind kind);
// Evaluates an operand that must be constant (no relocation).
int32_t EvaluateConstant(EncodeContext& ctx, std::string_view text);

// File register rule (kind 10): CheckRamAddress, then Message[302] outside
// 0..MaxFileRegister; checks skipped for a relocated value.
Operand FileRegister(EncodeContext& ctx, std::string_view text);
// Program address rule: CheckRomAddress, then Error[126] outside 0..MaxProgramAddress.
void CheckProgramAddress(EncodeContext& ctx, int32_t& target);

// Emits a word with the relocation state of the operand it carries, so the
// listing marks the right digits even after later constant evaluations.
void EmitOperandWord(EncodeContext& ctx, RelocKind kind, bool relocated, int32_t word);

// Error[128] "Missing argument(s)" when `text` is empty; true when it was.
bool ReportIfMissing(EncodeContext& ctx, std::string_view text);

}  // namespace halvoren::encode
