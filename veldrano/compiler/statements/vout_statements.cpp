// VOUT, VOUTON and VOUTOFF: the comparator voltage reference's level and
// output enable. The reference register is VRCON, or cVRCON on devices that
// have no VRCON.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/onchip_statements.h"

namespace veldrano::compiler {

// The register becomes (register OR 0x0F) AND (level OR 0xF0): the control
// bits stay, the level bits take the level's low four bits.
void EmitVout(Compiler& c, const std::string& level, std::optional<int64_t> literal, int byte) {
  SymbolLookupContext lookup = c.Lookup();
  if (literal) {
    c.out.Line(AsmInstruction("MOVLW", AsmNumber(*literal & 0xFF, AsmForm::Decimal)));
  } else if (IsWordVariable(lookup, level) || IsLongVariable(lookup, level)) {
    c.out.Line(AsmInstruction("MOVF", AsmPlus(level, byte) + ",0"));
  } else {
    c.out.Line(AsmInstruction("MOVF", level + ",0"));
  }
  c.out.Line(AsmInstruction("IORLW", "0XF0"));
  c.out.Line(AsmInstruction("MOVWF", "WREG4"));
  const std::string reg = HasRegister(c, "vrcon") ? "VRCON" : "cVRCON";
  c.out.Line(AsmInstruction("MOVF", reg + ",0"));
  c.out.Line(AsmInstruction("IORLW", "0X0F"));
  c.out.Line(AsmInstruction("ANDWF", "WREG4,0"));
  c.out.Line(AsmInstruction("MOVWF", reg));
}

// VROE wins on a device that knows both names.
void EmitVoutOutput(Compiler& c, bool on) {
  std::string bit;
  if (HasBit(c, "cvroe")) bit = "CVROE";
  if (HasBit(c, "vroe")) bit = "VROE";
  EmitBitOp(c, on ? BitOp::Set : BitOp::Clear, bit);
}

}  // namespace veldrano::compiler
