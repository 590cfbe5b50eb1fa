// Encoders shared by several cores: no operand, 8-bit literal, file register.
#include "halvoren/encode/encoder_support.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

void EncodeInherent(EncodeContext& ctx, uint16_t opcode, std::string_view) { ctx.EmitWord(opcode); }

// The check admits negative literals, which the mask turns into their two's complement byte: -1
// becomes 0xFF. A relocated literal skips the check because its value is not final yet.
void EncodeLiteral(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  Operand k = EvaluateRelocatable(ctx, StripHash(operands), RelocKind::Low);
  if (!k.relocated) CheckRangeWarn(ctx, k.value, -255, 255);
  EmitOperandWord(ctx, RelocKind::Low, k.relocated, opcode + (k.value & 0xFF));
}

// The mask keeps the low 8 bits of the register address, so bits above them never spill into the
// opcode.
void EncodeFile(EncodeContext& ctx, uint16_t opcode, std::string_view operands) {
  const Operand f = FileRegister(ctx, operands);
  EmitOperandWord(ctx, RelocKind::File, f.relocated, opcode + (f.value & 0xFF));
}

}  // namespace halvoren::encode
