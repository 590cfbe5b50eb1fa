// PULSEIN, PULSEOUT and COUNT. A pulse pass is an inline delay plus the
// loop's own instructions, about one millisecond in all; the delay is left
// out where the oscillator is too slow for a single cycle of it. Beside
// interrupts a pulse and a measurement hold them off.
#include "veldrano/compiler/statements/pulse_statements.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/statements/count_routine.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Delay of one pass in microseconds, less the cost of the loop around it.
constexpr int kPulseInMicroseconds = 996;
constexpr int kPulseOutByte = 994, kPulseOutWord = 988, kPulseOutLong = 984;
constexpr const char* kPassCounter = "WREG3";
// The copy of GIE's register while a pulse is timed.
constexpr const char* kHoldCopy = "TABREG";

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

// The delay of one pass; the check refuses an oscillator of no whole
// frequency with the statement's text 35. A pass is under a millisecond:
// every wait up to a millisecond at 64 MHz fits the loops.
std::optional<int64_t> PassCycles(Compiler& c, const char* statement, int microseconds) {
  const std::optional<int64_t> cycles = PulseDelayCycles(c, microseconds);
  if (!cycles) AddErrorOrDefect(c, statement + LoadText(35));
  return cycles;
}

}  // namespace

std::optional<int64_t> PulseDelayCycles(Compiler& c, int microseconds) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return std::nullopt;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(std::to_string(microseconds), *hz);
  if (!cycles) return std::nullopt;
  return cycles->Floor();
}

void EmitPulseIn(Compiler& c, const std::string& pin, bool high, const std::string& target) {
  const DeviceRecords& d = c.model.device;
  const int width = VariableBytes(c, target);
  const int microseconds =
      kPulseInMicroseconds - d.BankSelectInstructions - d.PageSelectInstructions - (width == 3 ? 4 : width == 2 ? 2 : 0);
  const std::optional<int64_t> cycles = PassCycles(c, "PULSEIN", microseconds);
  if (!cycles) return;
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  Line(c, "clrwdt", "");
  // Beside interrupts the wait tests the pin with them held and serves them
  // in a window between tests: the measurement starts at the edge it saw.
  const int32_t window = c.records.LabelCounter, test = window + 1;
  if (hold) {
    c.records.LabelCounter += 2;
    EmitHoldInterrupts(c, *hold);
    Line(c, "goto", Label(test));
    c.out.Line(Label(window));
    EmitRestoreInterrupts(c, *hold);
    EmitHoldInterrupts(c, *hold);
    c.out.Line(Label(test));
  }
  EmitBitOp(c, high ? BitOp::SkipIfClear : BitOp::SkipIfSet, pin);
  Line(c, "GOTO", hold ? Label(window) : "$-1");
  const int32_t n = c.records.LabelCounter;
  c.records.SkipLabelNumber = n;
  EmitClear(c, target);
  c.out.Line(Label(n));
  if (*cycles > 0) EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(microseconds))));
  else Line(c, "clrwdt", "");
  EmitInc(c, target);
  EmitBitOp(c, high ? BitOp::SkipIfSet : BitOp::SkipIfClear, pin);
  Line(c, "GOTO", Label(c.records.SkipLabelNumber));
  if (hold) EmitRestoreInterrupts(c, *hold);
  c.records.LabelCounter += 1;
}

void EmitPulseOut(Compiler& c, const std::string& pin, bool high, const OperandValue& length) {
  const int width = WorkRegisterBytes(c, kPassCounter);
  const int microseconds = width == 3 ? kPulseOutLong : width == 2 ? kPulseOutWord : kPulseOutByte;
  const std::optional<int64_t> cycles = PassCycles(c, "PULSEOUT", microseconds);
  if (!cycles) return;
  const bool delay = *cycles > 0;
  // The pulse holds interrupts off; one raised meanwhile is served after it.
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  if (hold) EmitHoldInterrupts(c, *hold);
  const int32_t n = c.records.LabelCounter;
  c.records.SkipLabelNumber = n;
  EmitBitOp(c, high ? BitOp::Clear : BitOp::Set, pin);
  EmitMove(c, NamedOperand(c, kPassCounter), length);
  if (delay) {
    Line(c, "GOTO", Label(n + 1));
    c.out.Line(Label(n));
    c.records.LabelCounter += 2;
    EmitPause(c, SureDelay(c, PlanPause(c, std::to_string(microseconds))));
  }
  c.out.Line(Label(n + 1));
  Line(c, "clrwdt", "");
  // The carry is clear only when the counter went below 0.
  EmitDec(c, kPassCounter);
  EmitBitOp(c, BitOp::SkipIfClear, "c");
  Line(c, "GOTO", Label(delay ? n : n + 1));
  EmitBitOp(c, high ? BitOp::Set : BitOp::Clear, pin);
  if (hold) EmitRestoreInterrupts(c, *hold);
  c.records.LabelCounter += delay ? 1 : 2;
}

void EmitCount(Compiler& c, int counter, const std::string& action) {
  const std::string word = vb::UCase(action);
  const std::string n = std::to_string(counter);
  if (word == "ON") {
    // The handler counts an edge against the level it saw before: the
    // first edge needs the pin's level from here.
    const bool enabled = counter >= 0 && counter < 4 && c.model.CounterSettings[static_cast<std::size_t>(counter)].ENABLE == 1;
    const std::string pin = enabled ? CounterPinName(c, counter) : std::string();
    if (!pin.empty()) {
      const std::string old = "CnT_Old" + n;
      EmitBitOp(c, BitOp::Clear, old);
      EmitBitOp(c, BitOp::SkipIfClear, pin);
      EmitBitOp(c, BitOp::Set, old);
    }
    EmitBitOp(c, BitOp::Set, "CnT_" + n);
  }
  else if (word == "OFF") EmitBitOp(c, BitOp::Clear, "CnT_" + n);
  else if (word == "RESET") EmitClear(c, "COUNT" + n);
}

}  // namespace veldrano::compiler
