// The COUNT routine: the port-change interrupt handler that counts edges for
// the enabled counters.
#include "veldrano/compiler/statements/count_routine.h"

#include <optional>
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

// The counters' port: PORTB when the device has one, else GPIO; false for a
// device with neither.
bool FindCounterPort(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  const bool hasGpio = FindRegisterSymbol(lookup, "GPIO");
  const FoundRegister gpio = c.model.device.FoundRegister;
  const bool hasPortB = FindRegisterSymbol(lookup, "PORTB");
  if (!hasPortB && !hasGpio) return false;
  if (!hasPortB) c.model.device.FoundRegister = gpio;
  return true;
}

// Whether `bytes` bytes from the register lie in the 18 series' access RAM
// or its special registers, reached without BSR.
bool InAccessBank(Compiler& c, RegisterPlaces& places, const std::string& name, int bytes) {
  const int split = c.model.device.AccessBankSplit;
  if (split <= 0 || !places.InAccessRam(name)) return false;
  const std::optional<RegisterPlaces::Place> place = places.Find(name);
  return place->bank != 0 || place->address + bytes <= split;
}

// The line of `mnemonic` on register `reg` (`rest` after it), with its
// access operand written when the register is in the access bank: the
// bank-select pass leaves it without a selection, as the handler's labels
// would otherwise make it select again.
std::string WithAccessOperand(Compiler& c, RegisterPlaces& places, const std::string& mnemonic,
                              const std::string& reg, const std::string& rest) {
  const std::string text = AsmInstruction(mnemonic, reg + rest);
  return InAccessBank(c, places, reg, 1) ? text + ",0" : text;
}

// The register that holds a bit; "" for a name the chip lacks.
std::string BitRegister(Compiler& c, const std::string& bit) {
  const std::optional<FoundRegister> place = FindBitPlace(c, bit);
  if (!place || !RegisterMap::InRange(place->Bank, place->Address)) return {};
  return c.model.device.RegisterMap(place->Bank, place->Address, 0).RegisterName;
}

}  // namespace

std::string CounterPinName(Compiler& c, int counter) {
  if (!FindCounterPort(c)) return "";
  const FoundRegister port = c.model.device.FoundRegister;
  return c.model.device.RegisterMap(port.Bank, port.Address, CounterPinBit(c.model.DeviceName, counter)).BitName;
}

int CounterPinBit(const std::string& deviceName, int counter) {
  return (deviceName.rfind("12", 0) == 0 ? 0 : 4) + counter;
}

void EmitCountRoutine(Compiler& c) {
  const ProjectModel& m = c.model;
  const std::string flag = PortChangeFlag(c);
  if (flag.empty()) return;
  // Without a port to count on there is no handler either.
  if (!FindCounterPort(c)) return;

  SymbolLookupContext lookup = c.Lookup();
  const std::string portName = FindRegisterSymbol(lookup, "PORTB") ? "PORTB" : "GPIO";
  RegisterPlaces places(c);
  const auto line = [&](const std::string& mnemonic, const std::string& reg, const std::string& rest = "") {
    c.out.Line(WithAccessOperand(c, places, mnemonic, reg, rest));
  };
  const auto bit = [&](BitOp op, const std::string& name) {
    const std::optional<std::string> text = BitOpLine(c, op, name);
    if (!text) return;
    const std::string reg = BitRegister(c, name);
    c.out.Line(!reg.empty() && InAccessBank(c, places, reg, 1) ? *text + ",0" : *text);
  };
  EmitSubHeading(c, flag);
  c.out.Line("        clrwdt");
  // One read of the port ends the mismatch, and the flag is cleared right
  // after it. A change from the read on keeps the pins differing from it, so
  // the flag comes back however late the clear: the handler runs again and
  // counts it.
  line("movf", portName, ",0");
  bit(BitOp::Clear, flag);
  line("movwf", kCounterPortCopy);
  for (int i = 0; i < 4; ++i) {
    const CounterConfig& counter = m.CounterSettings[static_cast<std::size_t>(i)];
    if (counter.ENABLE != 1) continue;
    const bool rising = counter.EDGE == 1;
    const std::string n = std::to_string(c.records.LabelCounter);
    const std::string on = "CnT_" + std::to_string(i);
    const std::string old = "CnT_Old" + std::to_string(i);
    std::string count = "COUNT" + std::to_string(i);
    const std::string pinBit = "," + std::to_string(CounterPinBit(m.DeviceName, i));
    bit(BitOp::SkipIfClear, on);
    line(rising ? "btfss" : "btfsc", kCounterPortCopy, pinBit);
    c.out.Line("        goto    LABEL_" + n);
    bit(rising ? BitOp::SkipIfClear : BitOp::SkipIfSet, old);
    c.out.Line("        goto    LABEL_" + n);
    bit(rising ? BitOp::Set : BitOp::Clear, old);
    const int bytes = counter.BIT == 2 ? 3 : counter.BIT == 1 ? 2 : 1;
    if (InAccessBank(c, places, count, bytes)) {
      for (int b = 0; b < bytes; ++b) {
        if (b > 0) line("btfsc", "STATUS", ",2");
        c.out.Line(AsmInstruction("incf", (b == 0 ? count : AsmPlus(count, b)) + ",1,0"));
      }
    } else {
      EmitInc(c, count);
    }
    c.out.Line("LABEL_" + n);
    line(rising ? "btfss" : "btfsc", kCounterPortCopy, pinBit);
    bit(rising ? BitOp::Clear : BitOp::Set, old);
    ++c.records.LabelCounter;
  }
  EmitEndSub(c);
}

}  // namespace veldrano::compiler
