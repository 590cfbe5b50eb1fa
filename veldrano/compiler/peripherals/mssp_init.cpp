// The MSSP module's start-up: the directions of its pins, then SSPSTAT and
// SSPCON (SSPCON1) loaded with the bytes the register settings give once the
// mode, enable, sample and clock bits are set in them.
#include <optional>
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/register_init_values.h"

namespace veldrano::compiler {
namespace {

enum class PinDirection { Output, Input };

// A pin of the module made an input or an output, when the device names it.
void WritePinDirection(Compiler& c, const char* pin, PinDirection direction) {
  if (!HasBit(c, pin)) return;
  const FoundRegister f = c.model.device.FoundRegister;
  const std::string& reg = c.model.device.RegisterMap(f.Bank, f.Address, 0).RegisterName;
  c.out.Line(AsmInstruction(direction == PinDirection::Input ? "BSF" : "BCF",
                            DirectionRegisterOf(reg) + "," + std::to_string(f.Bit)));
}

void WritePins(Compiler& c, int mode) {
  if (mode >= 6) {
    WritePinDirection(c, "scl", PinDirection::Input);
    WritePinDirection(c, "sda", PinDirection::Input);
    SetBitValue(c, "CKE", 0);
    SetBitValue(c, "CKP", 0);
  } else if (mode < 4) {
    WritePinDirection(c, "sdo", PinDirection::Output);
    WritePinDirection(c, "sdi", PinDirection::Input);
    WritePinDirection(c, "sck", PinDirection::Output);
    SetBitValue(c, "SMP", 1);
  } else {
    WritePinDirection(c, "sdo", PinDirection::Output);
    WritePinDirection(c, "sdi", PinDirection::Input);
    WritePinDirection(c, "sck", PinDirection::Input);
    SetBitValue(c, "SMP", 0);
    if (mode == 4) WritePinDirection(c, "ss", PinDirection::Input);
  }
}

// "movlw .<byte>" and "movwf" of the register as the device spells it.
void LoadRegister(Compiler& c, const char* name) {
  const int16_t value = RegisterValueByName(c, name);
  const FoundRegister f = c.model.device.FoundRegister;
  c.out.Line(AsmInstruction("movlw", AsmNumber(value, AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", c.model.device.RegisterMap(f.Bank, f.Address, 0).RegisterName));
}

}  // namespace

std::optional<int> SpiClockPolarity(const SspSettings& ssp) {
  if (ssp.SPImodes > 3) return std::nullopt;
  return ssp.SPImodes >= 2 ? 1 : 0;
}

int SpiAddressBytes(const SspSettings& ssp) {
  if (ssp.BitAddr == 2) return 2;
  return ssp.BitAddr > 0 ? 1 : 0;
}

void EmitMsspInit(Compiler& c) {
  const SspSettings& ssp = c.model.SSp;
  c.out.Line("LABEL_MSSP_INIT");
  if (ssp.IC2Enable == 1) WritePins(c, ssp.SSPmode);
  const char* modeBits[] = {"SSPM0", "SSPM1", "SSPM2", "SSPM3"};
  for (int k = 0; k < 4; ++k) SetBitValue(c, modeBits[k], (ssp.SSPmode >> k) & 1);
  SetBitValue(c, "SSPEN", 1);
  if (ssp.SSPmode <= 5) {
    if (const std::optional<int> ckp = SpiClockPolarity(ssp)) {
      // Modes 0 and 2 send on the edge back to idle (CKE set).
      SetBitValue(c, "CKP", *ckp);
      SetBitValue(c, "CKE", ssp.SPImodes % 2 == 0 ? 1 : 0);
    }
  }
  LoadRegister(c, "SSPSTAT");
  LoadRegister(c, HasRegister(c, "SSPCON") ? "SSPCON" : "SSPCON1");
}

}  // namespace veldrano::compiler
