#include "veldrano/compiler/peripherals/one_wire.h"

#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/pin_statements.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kByte = "OW_IOByte";
constexpr const char* kBitCount = "OW_BitCont";
constexpr const char* kPresence = "OW_IOBit";
constexpr const char* kPoll = "OW_Poll";
constexpr const char* kPower = "OW_Power";
// The copy of GIE's register while a slot holds interrupts off.
constexpr const char* kHoldCopy = "WREG4";
// Conversion wait: each pass reads eight slots of at least 60 us, or waits
// 500 us, so this many passes last at least the sensor's 750 ms conversion.
constexpr int kPollPasses = 750000 / (8 * 60) + 1;

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The routine writers run only when the pin was found good.
OneWirePin Pin(Compiler& c) { return OneWireBusPin(c).value_or(OneWirePin{}); }

void Release(Compiler& c, const OneWirePin& p) { EmitPinDirection(c, p.port, p.bit, PortDirection::Input); }
void Drive(Compiler& c, const OneWirePin& p) { EmitPinDirection(c, p.port, p.bit, PortDirection::Output); }

// Straight code of N(u) cycles: the delay without its return.
// The slots' waits are 400 us at most: every wait up to a millisecond at
// 64 MHz fits the loops.
void InlineWait(Compiler& c, int microseconds) { EmitDelay(c, SureDelay(c, OneWireCycles(c, microseconds)), false); }
// Straight code of `cycles` cycles; none for 0 or less.
void InlineCycles(Compiler& c, int32_t cycles) {
  if (cycles > 0) EmitDelay(c, SureDelay(c, cycles), false);
}
// A call of a wait routine beside its wait: the call and the return.
int32_t CallCycles(Compiler& c) { return InstructionCycles(c, "call") + InstructionCycles(c, "return"); }

// The presence pulse is low for sure from 60 to 75 us after the release:
// the reset samples at 67, and the selections the passes add around the
// wait may bring that to 71.
constexpr int kPresenceSample = 67;
// A 0 holds the line low for 60 to 120 us: the write slot releases it at 65.
constexpr int kZeroLow = 65;
// A 1 releases the line after 3 us.
constexpr int kOneLow = 3;

// Each slot is timed from its falling edge to its sample or its release:
// interrupts wait from there to the slot's end.
void HoldInterrupts(Compiler& c) {
  if (const auto hold = PlanInterruptHold(c, kHoldCopy)) EmitHoldInterrupts(c, *hold);
}
void RestoreInterrupts(Compiler& c) {
  if (const auto hold = PlanInterruptHold(c, kHoldCopy)) EmitRestoreInterrupts(c, *hold);
}

void CallReset(Compiler& c) { Op(c, "call", "LABEL_OWreset"); }
void Send(Compiler& c, const OperandValue& value, int byteIndex) {
  EmitLoadW(c, value, byteIndex);
  Op(c, "call", "LABEL_OWout");
}

}  // namespace

std::optional<OneWirePin> OneWireBusPin(Compiler& c) {
  const OWireSettings& ow = c.model.OWire;
  if (!ow.Enable) return std::nullopt;
  return ReadPortPin(c, ow.DQpin);
}

int32_t OneWireCycles(Compiler& c, int microseconds) {
  const std::optional<int64_t> hz = WholeHertz(std::string_view(c.model.OscillatorHz));
  if (!hz) return 0;
  const std::optional<CycleCount> n = MicrosecondsToCycles(std::to_string(microseconds), *hz);
  return n ? static_cast<int32_t>(n->Floor()) : 0;
}

void EmitOwWaitRoutines(Compiler& c) {
  for (int u : {400, 50, 10}) {
    c.out.Line("LABEL_OWwait" + std::to_string(u));
    EmitDelay(c, SureDelay(c, OneWireCycles(c, u)), true);
  }
}

void EmitOwResetRoutine(Compiler& c) {
  const OneWirePin p = Pin(c);
  c.out.Line("LABEL_OWreset");
  Release(c, p);
  EmitBitOp(c, BitOp::Clear, kPresence);
  Op(c, "bcf", p.text);
  Drive(c, p);
  Op(c, "call", "LABEL_OWwait400");
  Op(c, "call", "LABEL_OWwait50");
  Op(c, "call", "LABEL_OWwait50");
  HoldInterrupts(c);
  Release(c, p);
  Op(c, "call", "LABEL_OWwait50");
  InlineCycles(c, OneWireCycles(c, kPresenceSample) - OneWireCycles(c, 50) - CallCycles(c));
  Op(c, "BTFSS", p.text);
  EmitBitOp(c, BitOp::Set, kPresence);
  RestoreInterrupts(c);
  Op(c, "call", "LABEL_OWwait400");
  Op(c, "RETLW", "0");
}

void EmitOwInRoutine(Compiler& c) {
  const OneWirePin p = Pin(c);
  c.out.Line("LABEL_OWin");
  EmitMove(c, NamedOperand(c, kBitCount), ConstantOperand(8), 0);
  c.out.Line("LABEL_OWin_1");
  HoldInterrupts(c);
  Op(c, "bcf", p.text);
  Drive(c, p);
  InlineWait(c, 6);
  Release(c, p);
  InlineWait(c, 4);
  EmitLoadW(c, NamedOperand(c, p.port), 0);
  RestoreInterrupts(c);
  Op(c, "ANDLW", AsmNumber(int64_t{1} << p.bit, AsmForm::BitMask));
  Op(c, "ADDLW", ".255");
  Op(c, "RRF", std::string(kByte) + ",1");
  Op(c, "call", "LABEL_OWwait50");
  Op(c, "DECFSZ", std::string(kBitCount) + ",1");
  Op(c, "goto", "LABEL_OWin_1");
  Op(c, "RETLW", "0");
}

void EmitOwOutRoutine(Compiler& c) {
  const OneWirePin p = Pin(c);
  c.out.Line("LABEL_OWout");
  Op(c, "MOVWF", kByte);
  EmitMove(c, NamedOperand(c, kBitCount), ConstantOperand(8), 0);
  c.out.Line("LABEL_OWout_1");
  HoldInterrupts(c);
  Op(c, "bcf", p.text);
  Drive(c, p);
  InlineWait(c, kOneLow);
  Op(c, "RRF", std::string(kByte) + ",1");
  EmitBitOp(c, BitOp::SkipIfClear, "c");
  Release(c, p);
  Op(c, "call", "LABEL_OWwait50");
  // The rest of a 0's low time beside the rotate and its skip pair.
  const int32_t shift = InstructionCycles(c, "RRF") + 2;
  InlineCycles(c, OneWireCycles(c, kZeroLow) - OneWireCycles(c, kOneLow) - OneWireCycles(c, 50) - CallCycles(c) - shift);
  Release(c, p);
  RestoreInterrupts(c);
  InlineWait(c, 2);
  Op(c, "DECFSZ", std::string(kBitCount) + ",1");
  Op(c, "goto", "LABEL_OWout_1");
  Op(c, "RETLW", "0");
}

void EmitOwReset(Compiler& c) { CallReset(c); }

void EmitOwIn(Compiler& c) {
  for (const OperandValue& target : ListItems(c, 1)) {
    Op(c, "call", "LABEL_OWin");
    EmitMove(c, NamedOperand(c, target.name), NamedOperand(c, kByte));
  }
}

// OWOUT value [, byte]: the byte of the value by its number; 0 when absent.
void EmitOwOut(Compiler& c) {
  const int64_t n = OperandNumberOr(c, 2, 0);
  Send(c, MoveOperandOf(c, ValueArgument(c, 1)), n <= 2 ? static_cast<int>(n) : 0);
}

// DS1820IN var, sign: ask the sensor how it is powered (a parasite-powered
// sensor pulls the first read slot low), start a conversion and wait for its
// end: a powered sensor is polled (it answers 0 while it converts) for at
// most 750 ms, a parasite-powered one cannot answer and gets the full 750 ms
// with the line left alone. Then the first two scratchpad bytes: whole
// degrees into var, the sign into the bit.
void EmitDs1820In(Compiler& c, const std::string& target, const std::string& sign) {
  CallReset(c);
  Send(c, ConstantOperand(0xCC), 0);
  Send(c, ConstantOperand(0xB4), 0);
  Op(c, "call", "LABEL_OWin");
  EmitByteMove(c, kPower, kByte);
  CallReset(c);
  Send(c, ConstantOperand(0xCC), 0);
  Send(c, ConstantOperand(0x44), 0);
  EmitMove(c, NamedOperand(c, kPoll), ConstantOperand(kPollPasses));
  const std::string label = "LABEL_OWpoll_" + std::to_string(c.records.LabelCounter);
  c.records.LabelCounter += 1;
  const std::string poll = label, wait = label + "_wait", count = label + "_count", low = label + "_low",
                    done = label + "_done";
  c.out.Line(poll);
  Op(c, "btfss", std::string(kPower) + ",0");
  Op(c, "goto", wait);
  Op(c, "call", "LABEL_OWin");
  Op(c, "movf", std::string(kByte) + ",1");
  EmitBitOp(c, BitOp::SkipIfSet, "Z");
  Op(c, "goto", done);
  Op(c, "goto", count);
  c.out.Line(wait);
  Op(c, "call", "LABEL_OWwait400");
  Op(c, "call", "LABEL_OWwait50");
  Op(c, "call", "LABEL_OWwait50");
  c.out.Line(count);
  Op(c, "decf", std::string(kPoll) + ",1");
  Op(c, "incfsz", std::string(kPoll) + ",0");
  Op(c, "goto", low);
  Op(c, "decf", std::string(kPoll) + "+1,1");
  c.out.Line(low);
  Op(c, "movf", std::string(kPoll) + ",0");
  Op(c, "iorwf", std::string(kPoll) + "+1,0");
  EmitBitOp(c, BitOp::SkipIfSet, "Z");
  Op(c, "goto", poll);
  c.out.Line(done);
  CallReset(c);
  Send(c, ConstantOperand(0xCC), 0);
  Send(c, ConstantOperand(0xBE), 0);
  Op(c, "call", "LABEL_OWin");
  EmitBitOp(c, BitOp::Clear, "c");
  Op(c, "rrf", std::string(kByte) + ",1");
  EmitMove(c, NamedOperand(c, target), NamedOperand(c, kByte));
  Op(c, "call", "LABEL_OWin");
  EmitBitOp(c, BitOp::Clear, sign);
  Op(c, "btfsc", std::string(kByte) + ",7");
  EmitBitOp(c, BitOp::Set, sign);
}

}  // namespace veldrano::compiler
