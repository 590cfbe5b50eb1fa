/*
 * Turns the project's serial settings into a complete plan and then into start-up lines for the
 * hardware USART. The rate is planned first, then the transmit and receive pins, and a failure in
 * one of them leaves no plan and so no lines. Lookups such as HasBit and HasRegister leave their
 * hit in the device's shared FoundRegister, which later steps read, so a lookup and its use must
 * stay together. Bits set in the register map are gathered there before the whole register is
 * loaded.
 */
#include "veldrano/compiler/skeleton/usart_setup.h"

#include <cmath>
#include <limits>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Infinity loses every comparison with a real error, so a divider that cannot give the rate needs
// no special case in the choice.
constexpr double kNoFit = std::numeric_limits<double>::infinity();

struct DividerTry {
  double unrounded = kNoFit;  // Fosc / D - 1
  int value = -1;             // rounded, -1 when the divider cannot give the rate
  double error = kNoFit;      // percent
};

DividerTry TryDivider(double fosc, double baud, int divider, bool capAt255) {
  DividerTry t;
  const double d = std::nearbyint(baud * divider);
  // Written as a negation so that NaN is turned away as well.
  if (!(d >= 1) || d > 2147483647.0) return t;
  t.unrounded = fosc / d - 1;
  const double s = std::nearbyint(t.unrounded);
  // A result of -0.5 rounds to zero and still counts as value 0; -0.75 rounds to -1 and is no fit.
  if (!(s >= 0) || s > 32767) return t;
  t.value = static_cast<int>(s);
  if (capAt255 && t.value > 255) {
    // The value is kept but made unattractive, so the other divider wins if it comes closer than
    // 100 percent.
    t.error = 100;
  } else {
    const double actual = fosc / ((t.value + 1.0) * divider);
    t.error = 100 * std::fabs(baud - actual) / baud;
  }
  return t;
}

// The two register families work in opposite directions: a PCFG bit is set to make its channel
// digital, an ANSEL bit is cleared.
void SetDigitalMode(Compiler& c, int channel) {
  const std::string d = std::to_string(channel);
  if (HasBit(c, "PCFG4")) {
    EmitBitOp(c, BitOp::Set, "pcfg" + d);
  }
  const bool ansel = HasRegister(c, "ANSEL");
  const bool ansel0 = HasRegister(c, "ANSEL0");
  const bool ansel1 = HasRegister(c, "ANSEL1");
  if (ansel || ansel0 || ansel1) {
    EmitBitOp(c, BitOp::Clear, HasBit(c, "ans" + d) ? "ans" + d : "an" + d);
  }
}

// The pin of a "u1tx"/"u1rx" function, else the pin text of the page;
// nullopt for a text too short to name one, or a function's pin whose analog
// name has no channel number.
std::optional<UsartPinPlan> PinPlanOf(Compiler& c, const char* function, const std::string& text) {
  UsartPinPlan pin;
  if (HasBit(c, function)) {
    // HasBit has just left the function's pin here. The direction bit must be built before
    // FindAnalogPinBit runs, since that replaces Bit with the channel number.
    const FoundRegister f = c.model.device.FoundRegister;
    const std::string reg = c.model.device.RegisterMap(f.Bank, f.Address, 0).RegisterName;
    pin.functionPin = true;
    pin.tris = DirectionRegisterOf(reg) + "," + std::to_string(f.Bit);
    try {
      if (FindAnalogPinBit(c)) pin.analogChannel = c.model.device.FoundRegister.Bit;
    } catch (const StatementFailure&) {
      return std::nullopt;
    }
    return pin;
  }
  const std::optional<PinText> page = ReadPinText(text);
  // The port must also have a direction register; "PORTC,6" becomes "TRISC,6".
  if (!page || !page->bit || DirectionRegisterOf(page->port).empty()) return std::nullopt;
  pin.tris = DirectionRegisterOf(page->port) + "," + std::to_string(*page->bit);
  return pin;
}

// A function's pin is made an input, its analog channel digital; a pin of
// the page's text is set with `mnemonic`.
void WritePin(Compiler& c, const UsartPinPlan& pin, const char* mnemonic) {
  c.out.Line(AsmInstruction(pin.functionPin ? "BSF" : mnemonic, pin.tris));
  if (pin.analogChannel) SetDigitalMode(c, *pin.analogChannel);
}

void LoadByte(Compiler& c, const std::string& reg, int value) {
  EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, reg), ConstantOperand(value)});
}

}  // namespace

std::optional<UsartBaudPlan> PlanUsartBaud(double fosc, double baud) {
  if (!(baud > 0) || !(fosc > 0) || baud > fosc / 16) return std::nullopt;
  const DividerTry t16 = TryDivider(fosc, baud, 16, true);
  const DividerTry t64 = TryDivider(fosc, baud, 64, false);
  if (t16.value < 0 && t64.value < 0) return std::nullopt;
  UsartBaudPlan plan;
  // Strictly greater, so equal errors fall through to divider 64.
  if (t64.error > t16.error) {
    plan.value = t16.value;
    plan.highSpeed = 1;
    plan.errorPercent = t16.error;
  } else {
    plan.value = t64.value;
    plan.highSpeed = 0;
    plan.errorPercent = t64.error;
  }
  // Tests the unrounded values: 255.4 rounds to a loadable 255 but still counts as above the
  // limit.
  plan.outOfRange = t16.unrounded > 255 && t64.unrounded > 255;
  return plan;
}

bool FindAnalogPinBit(Compiler& c) {
  FoundRegister& f = c.model.device.FoundRegister;
  for (int slot = 0; slot < kPinSlotLimit; ++slot) {
    const std::string& name = c.model.device.PinFunctionTable.Get(f.Bank, f.Address, f.Bit, slot);
    if (vb::LCase(name.substr(0, 2)) != "an") continue;
    // The channel is the whole number at the end of the name (AN12 is 12).
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // At most four digits keeps the number within 9999, which fits the int16_t below.
    if (start == name.size() || name.size() - start > 4)
      throw StatementFailure("analog function without a channel number: " + name);
    // The search must end here: Bit is part of the table key, so another lookup would ask about a
    // different pin.
    f.Bit = static_cast<int16_t>(std::stoi(name.substr(start)));
    return true;
  }
  return false;
}

std::optional<UsartBaudPlan> UsartBaudOf(const ProjectModel& m) {
  const std::optional<double> baud = SettingNumberIfWhole(m.Rs232Settings.Cob3);
  const std::optional<UsartBaudPlan> plan = baud ? PlanUsartBaud(SettingNumber(m.OscillatorHz), *baud) : std::nullopt;
  if (!plan || plan->outOfRange) return std::nullopt;
  return plan;
}

std::optional<UsartSetupPlan> UsartSetupOf(Compiler& c) {
  const Rs232Settings& rs = c.model.Rs232Settings;
  const std::optional<UsartBaudPlan> baud = UsartBaudOf(c.model);
  if (!baud) return std::nullopt;
  const std::optional<UsartPinPlan> tx = PinPlanOf(c, "u1tx", rs.Cob2);
  if (!tx) return std::nullopt;
  const std::optional<UsartPinPlan> rx = PinPlanOf(c, "u1rx", rs.Cob1);
  if (!rx) return std::nullopt;
  return UsartSetupPlan{*baud, *tx, *rx};
}

void EmitUsartSetup(Compiler& c) {
  // The plan is complete before the first line is written, so a bad receive pin cannot leave a
  // half-written set-up.
  const std::optional<UsartSetupPlan> plan = UsartSetupOf(c);
  if (!plan) return;  // refused by the project's check

  WritePin(c, plan->tx, "BCF");
  WritePin(c, plan->rx, "BsF");

  if (HasRegister(c, "SPBRG")) LoadByte(c, "SPBRG", plan->baud.value);
  else if (HasRegister(c, "SPBRG1")) LoadByte(c, "SPBRG1", plan->baud.value);

  // Both bits must be in the register map before TXSTA's value is read from it below.
  SetBitValue(c, "TXEN", 1);
  SetBitValue(c, "BRGH", plan->baud.highSpeed);
  for (const char* txsta : {"TXSTA", "TXSTA1"}) {
    if (!HasRegister(c, txsta)) continue;
    // RegisterValue reads the register that HasRegister has just found, so no other lookup may
    // come between them. With BRGH at 1 the value is 32 + 4 = 36.
    c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValue(c), AsmForm::Decimal)));
    c.out.Line(AsmInstruction("movwf", txsta));
    // A device that has both names gets only the first one loaded.
    break;
  }
  if (HasRegister(c, "RCSTA")) LoadByte(c, "RCSTA", 144);
  else if (HasRegister(c, "RCSTA1")) LoadByte(c, "RCSTA1", 144);
}

}  // namespace veldrano::compiler
