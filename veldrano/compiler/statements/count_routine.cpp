// The COUNT routine: the port-change interrupt handler that counts edges for
// the enabled counters.
#include "veldrano/compiler/statements/count_routine.h"

#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/expr/bit_instructions.h"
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

// The port bits of the enabled counters.
int CountedPins(const ProjectModel& m) {
  int pins = 0;
  for (int i = 0; i < 4; ++i)
    if (m.CounterSettings[static_cast<std::size_t>(i)].ENABLE == 1) pins |= 1 << CounterPinBit(m.DeviceName, i);
  return pins;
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
  EmitSubHeading(c, flag);
  c.out.Line("        clrwdt");
  // One read of the port ends the mismatch, and the flag is cleared right
  // after it: a change from then on raises the flag again, whether it lasts
  // as a mismatch or is flagged once at the change. A change between the
  // read and the clear is seen by a second look at the port, which raises
  // the flag itself: the handler runs again and counts it.
  c.out.Line(AsmInstruction("movf", portName + ",0"));
  EmitBitOp(c, BitOp::Clear, flag);
  c.out.Line(AsmInstruction("movwf", kCounterPortCopy));
  c.out.Line(AsmInstruction("movf", portName + ",0"));
  c.out.Line(AsmInstruction("xorwf", std::string(kCounterPortCopy) + ",0"));
  c.out.Line(AsmInstruction("andlw", AsmNumber(CountedPins(m), AsmForm::Hex)));
  EmitBitOp(c, BitOp::SkipIfSet, "Z");
  EmitBitOp(c, BitOp::Set, flag);
  for (int i = 0; i < 4; ++i) {
    const CounterConfig& counter = m.CounterSettings[static_cast<std::size_t>(i)];
    if (counter.ENABLE != 1) continue;
    const bool rising = counter.EDGE == 1;
    const std::string n = std::to_string(c.records.LabelCounter);
    const std::string on = "CnT_" + std::to_string(i);
    const std::string old = "CnT_Old" + std::to_string(i);
    std::string count = "COUNT" + std::to_string(i);
    const std::string pin = std::string(kCounterPortCopy) + "," + std::to_string(CounterPinBit(m.DeviceName, i));
    EmitBitOp(c, BitOp::SkipIfClear, on);
    c.out.Line(AsmInstruction(rising ? "btfss" : "btfsc", pin));
    c.out.Line("        goto    LABEL_" + n);
    EmitBitOp(c, rising ? BitOp::SkipIfClear : BitOp::SkipIfSet, old);
    c.out.Line("        goto    LABEL_" + n);
    EmitBitOp(c, rising ? BitOp::Set : BitOp::Clear, old);
    EmitInc(c, count);
    c.out.Line("LABEL_" + n);
    c.out.Line("        clrwdt");
    c.out.Line(AsmInstruction(rising ? "btfss" : "btfsc", pin));
    EmitBitOp(c, rising ? BitOp::Clear : BitOp::Set, old);
    ++c.records.LabelCounter;
  }
  EmitEndSub(c);
}

}  // namespace veldrano::compiler
