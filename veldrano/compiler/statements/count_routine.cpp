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

// The line with its access operand written when its register is in the
// access bank: the bank-select pass leaves it without a selection, as the
// handler's labels would otherwise make it select again.
std::string WithAccessOperand(Compiler& c, RegisterPlaces& places, const std::string& text) {
  const AsmStatement statement = ParseAsmStatement(text);
  if (statement.operands.empty() || !InAccessBank(c, places, statement.operands[0], 1)) return text;
  return text + ",0";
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
  const auto line = [&](const std::string& text) { c.out.Line(WithAccessOperand(c, places, text)); };
  const auto bit = [&](BitOp op, const std::string& name) {
    if (std::optional<std::string> text = BitOpLine(c, op, name)) line(*text);
  };
  EmitSubHeading(c, flag);
  c.out.Line("        clrwdt");
  // One read of the port ends the mismatch, and the flag is cleared right
  // after it. A change from the read on keeps the pins differing from it, so
  // the flag comes back however late the clear: the handler runs again and
  // counts it.
  line(AsmInstruction("movf", portName + ",0"));
  bit(BitOp::Clear, flag);
  line(AsmInstruction("movwf", kCounterPortCopy));
  for (int i = 0; i < 4; ++i) {
    const CounterConfig& counter = m.CounterSettings[static_cast<std::size_t>(i)];
    if (counter.ENABLE != 1) continue;
    const bool rising = counter.EDGE == 1;
    const std::string n = std::to_string(c.records.LabelCounter);
    const std::string on = "CnT_" + std::to_string(i);
    const std::string old = "CnT_Old" + std::to_string(i);
    std::string count = "COUNT" + std::to_string(i);
    const std::string pin = std::string(kCounterPortCopy) + "," + std::to_string(CounterPinBit(m.DeviceName, i));
    bit(BitOp::SkipIfClear, on);
    line(AsmInstruction(rising ? "btfss" : "btfsc", pin));
    c.out.Line("        goto    LABEL_" + n);
    bit(rising ? BitOp::SkipIfClear : BitOp::SkipIfSet, old);
    c.out.Line("        goto    LABEL_" + n);
    bit(rising ? BitOp::Set : BitOp::Clear, old);
    const int bytes = counter.BIT == 2 ? 3 : counter.BIT == 1 ? 2 : 1;
    if (InAccessBank(c, places, count, bytes)) {
      for (int b = 0; b < bytes; ++b) {
        if (b > 0) line(AsmInstruction("btfsc", "STATUS,2"));
        c.out.Line(AsmInstruction("incf", (b == 0 ? count : AsmPlus(count, b)) + ",1,0"));
      }
    } else {
      EmitInc(c, count);
    }
    c.out.Line("LABEL_" + n);
    line(AsmInstruction(rising ? "btfss" : "btfsc", pin));
    bit(rising ? BitOp::Clear : BitOp::Set, old);
    ++c.records.LabelCounter;
  }
  EmitEndSub(c);
}

}  // namespace veldrano::compiler
