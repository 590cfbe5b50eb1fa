// PEEK and POKE: the data EEPROM's read and write protocols, inline. The
// address and data registers are EEADR and EEDATA, or EEADRL and EEDATL on
// devices that name them so. EEPGD (and CFGS on the 18-series) are cleared
// so that the access reaches the data EEPROM whatever they held.
#include <optional>
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

// The first of the two names that the device has.
std::optional<std::string> EitherRegister(Compiler& c, const char* name, const char* other) {
  if (HasRegister(c, name)) return name;
  if (HasRegister(c, other)) return other;
  return std::nullopt;
}

void SelectDataMemory(Compiler& c) {
  for (const char* bit : {"EEPGD", "CFGS"})
    if (HasBit(c, bit)) EmitBitOp(c, BitOp::Clear, bit);
}

// POKE holds interrupts off, whatever the settings enable: an interrupt
// inside the unlock sequence loses the write, and a handler of EEIF running
// before the wait would leave the wait looping. Beside a handler that uses
// the EEPROM too, the hold takes the loads of the address and data as well.
constexpr const char* kGieCopy = "WREG4";

}  // namespace

void EmitPeek(Compiler& c, const OperandValue& address, const std::string& target) {
  if (const auto reg = EitherRegister(c, "EEADR", "EEADRL"))
    EmitMove(c, NamedOperand(c, *reg), address);
  SelectDataMemory(c);
  EmitBitOp(c, BitOp::Set, "RD");
  c.out.Line(AsmInstruction("nop", ""));
  if (const auto reg = EitherRegister(c, "EEDATA", "EEDATL"))
    EmitMove(c, NamedOperand(c, target), NamedOperand(c, *reg));
}

void EmitPoke(Compiler& c, const OperandValue& address, const OperandValue& value) {
  const std::optional<InterruptHold> gie = FindInterruptEnable(c, kGieCopy);
  const bool holdFirst = gie && c.handlerContext.eeprom;
  if (holdFirst) EmitHoldInterrupts(c, *gie);
  if (const auto reg = EitherRegister(c, "EEADR", "EEADRL"))
    EmitMove(c, NamedOperand(c, *reg), address);
  if (const auto reg = EitherRegister(c, "EEDATA", "EEDATL"))
    EmitMove(c, NamedOperand(c, *reg), value);
  SelectDataMemory(c);
  EmitBitOp(c, BitOp::Set, "WREN");
  if (gie && !holdFirst) EmitHoldInterrupts(c, *gie);
  EmitMove(c, NamedOperand(c, "EECON2"), ConstantOperand(0x55));
  EmitMove(c, NamedOperand(c, "EECON2"), ConstantOperand(0xAA));
  EmitBitOp(c, BitOp::Set, "WR");
  int32_t& counter = c.records.LabelCounter;
  const std::string wait = "LABEL_" + std::to_string(counter);
  c.out.Line(wait);
  c.out.Line(AsmInstruction("clrwdt", ""));
  EmitBitOp(c, BitOp::SkipIfSet, "EEIF");
  c.out.Line(AsmInstruction("goto", wait));
  // The flag is left to a handler that is called, by any spelling of its name.
  if (!HasCalledHandler(c, "EEIF")) EmitBitOp(c, BitOp::Clear, "EEIF");
  EmitBitOp(c, BitOp::Clear, "WREN");
  if (gie) EmitRestoreInterrupts(c, *gie);
  ++counter;
}

}  // namespace veldrano::compiler
