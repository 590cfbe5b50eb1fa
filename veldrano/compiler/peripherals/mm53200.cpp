// The MM53200 codec. A frame: the line idle for a while, a third of a bit at
// the active level, then each bit (least significant first) as three thirds:
// idle, active for a 1 or idle for a 0, active. The receiver samples the
// middle third; an active level during its idle check starts it over.
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/peripherals/mm53200.h"

#include <cmath>
#include <cstdint>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kReceiveWritten = 11;  // LibraryEmittedFlags
constexpr int kSendWritten = 12;
constexpr int kReceiveEntry = 0;     // LibraryLabelNumbers: the routines' entry labels
constexpr int kSendEntry = 1;
constexpr const char* kWord = "REG53200";
constexpr const char* kBitCounter = "WREG3";
constexpr int kLongestWord = 24;  // bits of a LONG REG53200

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

// The line phase: the active level is high when Sinc53200 is 0.
bool ActiveHigh(const Compiler& c) { return c.model.Mm53200Settings.Sinc53200 == 0; }

Mm53200Clock ClockOf(const Compiler& c) {
  const DeviceRecords& d = c.model.device;
  return {SettingNumber(c.model.OscillatorHz), static_cast<double>(c.model.Mm53200Settings.Freq53200),
          d.BankSelectInstructions, d.PageSelectInstructions, IsQor18Device(c.model.DeviceName)};
}

// The delays of one routine, or the number of the text that refuses them:
// 19 when the word's length is not 1 to 24 bits, 35 when the oscillator or
// the bit rate gives no delay, the instructions around the calls take it
// all, or a delay is too long for the delay's loops.
struct RoutineDelays {
  DelayPlan bitPart;  // the routine's delay: a half bit to receive, a third to send
  DelayPlan idle;     // receive: the line idle for one bit time, testing the pin
  int refusal = 0;
};
RoutineDelays DelaysOf(Compiler& c, bool send) {
  const int bits = c.model.Mm53200Settings.Bit53200;
  if (bits < 1 || bits > kLongestWord) return {{}, {}, 19};
  const std::optional<Mm53200Delays> plan = PlanMm53200Delays(ClockOf(c));
  if (!plan) return {{}, {}, 35};
  const int64_t cycles = send ? plan->thirdBit : plan->halfBit;
  if (cycles <= 0 || cycles > INT32_MAX) return {{}, {}, 35};
  const std::optional<DelayPlan> part = PlanDelay(static_cast<int32_t>(cycles), DelayCostsOf(c, false));
  if (!part) return {{}, {}, 35};
  if (send) return {*part, {}, 0};
  const std::optional<DelayPlan> idle = PlanPause(c, vb::CStr(1000000.0 / c.model.Mm53200Settings.Freq53200), true);
  if (!idle) return {{}, {}, 35};
  return {*part, *idle, 0};
}

// The delays the check passed.
std::optional<RoutineDelays> CheckedDelays(Compiler& c, const char* statement, bool send) {
  const RoutineDelays delays = DelaysOf(c, send);
  if (delays.refusal) {
    AddErrorOrDefect(c, statement + LoadText(delays.refusal));
    return std::nullopt;
  }
  return delays;
}

// Shifts the word right by one place, a zero entering at the top.
void ShiftWord(Compiler& c) { EmitRotate(c, kWord, 0); }

// The set line of the word's bit `bits` - 1, in the byte that holds it.
std::string TopBitSet(Compiler& c, int bits) {
  const int bytes = VariableBytes(c, kWord);
  if (bytes == 3) return std::string(kWord) + "+2," + std::to_string(bits - 17);
  if (bytes == 2) return std::string(kWord) + "+1," + std::to_string(bits - 9);
  return std::string(kWord) + "," + std::to_string(bits - 1);
}

// Every byte of the word cleared: bits above the word's length would
// otherwise shift down into it.
void ClearWord(Compiler& c) {
  Line(c, "CLRF", kWord);
  for (int k = 1; k < VariableBytes(c, kWord); ++k) Line(c, "CLRF", AsmPlus(kWord, k));
}

void WriteReceiveRoutine(Compiler& c, const RoutineDelays& delays) {
  const Mm53200Settings& s = c.model.Mm53200Settings;
  const std::string pin = PinOperand(s.Port53200);
  const bool activeHigh = ActiveHigh(c);
  int32_t& counter = c.records.LabelCounter;
  const int32_t k = counter;
  c.records.LibraryLabelNumbers[kReceiveEntry] = k;
  const int32_t e = k + 1;
  counter = k + 2;
  Line(c, "GOTO", "LABEL_DEC53200_" + std::to_string(e));
  c.out.Line(Label(k));
  Line(c, "clrwdt", "");
  ClearWord(c);
  EmitMove(c, NamedOperand(c, kBitCounter), ConstantOperand(s.Bit53200));
  // The line idle for one bit time; the active level starts the routine over.
  bool abort = true;
  EmitPause(c, delays.idle, DelayResync{abort, k});
  // The start pulse: its rise, then its fall, which begins the first bit.
  Line(c, activeHigh ? "btfss" : "btfsc", pin);
  Line(c, "GOTO", "$-1");
  Line(c, activeHigh ? "btfsc" : "btfss", pin);
  Line(c, "GOTO", "$-1");
  const int32_t m = counter;
  c.out.Line(Label(m));
  Line(c, "CALL", Label(e));
  Line(c, "bcf", "STATUS,0");
  ShiftWord(c);
  Line(c, activeHigh ? "btfsc" : "btfss", pin);
  Line(c, "bsf", TopBitSet(c, s.Bit53200));
  Line(c, "decf", std::string(kBitCounter) + ",1");
  Line(c, "SKPNZ", "");
  Line(c, "RETURN", "");
  Line(c, "CALL", Label(e));
  Line(c, "GOTO", Label(m));
  c.out.Line(Label(e));
  EmitDelay(c, delays.bitPart, true);
  c.out.Line("LABEL_DEC53200_" + std::to_string(e));
}

void WriteSendRoutine(Compiler& c, const RoutineDelays& delays) {
  const Mm53200Settings& s = c.model.Mm53200Settings;
  const std::string pin = PinOperand(s.PortTX53200);
  const char* idle = ActiveHigh(c) ? "bcf" : "bsf";
  const char* active = ActiveHigh(c) ? "bsf" : "bcf";
  int32_t& counter = c.records.LabelCounter;
  const int32_t k = counter;
  c.records.LibraryLabelNumbers[kSendEntry] = k;
  const int32_t e = k + 1;
  c.records.SkipLabelNumber = e;
  counter = k + 2;
  Line(c, "GOTO", "LABEL_COD53200_" + std::to_string(e));
  c.out.Line(Label(k));
  // The line idle for as many bit times as the word has bits.
  EmitMove(c, NamedOperand(c, kBitCounter), ConstantOperand(3 * s.Bit53200), 0);
  Line(c, idle, pin);
  c.out.Line(Label(k + 2));
  Line(c, "CALL", Label(e));
  Line(c, "decfsz", std::string(kBitCounter) + ",1");
  Line(c, "GOTO", Label(k + 2));
  EmitMove(c, NamedOperand(c, kBitCounter), ConstantOperand(s.Bit53200), 0);
  // The start third, then each bit from its idle third on.
  Line(c, active, pin);
  Line(c, "CALL", Label(e));
  c.out.Line(Label(k + 3));
  Line(c, idle, pin);
  Line(c, "CALL", Label(e));
  Line(c, "btfsc", std::string(kWord) + ",0");
  Line(c, active, pin);
  Line(c, "CALL", Label(e));
  Line(c, active, pin);
  Line(c, "CALL", Label(e));
  ShiftWord(c);
  Line(c, "decfsz", std::string(kBitCounter) + ",1");
  Line(c, "GOTO", Label(k + 3));
  Line(c, "RETURN", "");
  // Past the bit loop's label, which a delay without loops would not move on.
  counter = k + 4;
  c.out.Line(Label(c.records.SkipLabelNumber));
  EmitDelay(c, delays.bitPart, true);
  c.out.Line("LABEL_COD53200_" + std::to_string(e));
}

}  // namespace

std::optional<int> Mm53200Refusal(Compiler& c, bool send) {
  const int refusal = DelaysOf(c, send).refusal;
  return refusal ? std::optional<int>(refusal) : std::nullopt;
}

std::optional<Mm53200Delays> PlanMm53200Delays(const Mm53200Clock& k) {
  if (!(k.oscillatorHz > 0) || !(k.bitRate > 0)) return std::nullopt;
  // The instructions around the calls, in cycles of this clock.
  const double cycle = 4000000.0 / k.oscillatorHz;
  const double half = k.oscillatorHz / (8 * k.bitRate);
  const double third = k.oscillatorHz / (12 * k.bitRate);
  const double receiveCorrection =
      k.qor18 ? cycle * (3 * k.pageSelects + 17) / 2 + 4 : cycle * (3 * k.pageSelects + 19) / 2;
  const double sendCorrection = k.qor18 ? cycle * (3 * k.bankSelects + 5 * k.pageSelects + 23) / 3
                                        : cycle * (3 * k.bankSelects + 4 * k.pageSelects + 21) / 3;
  const double halfBit = vb::RoundHalfEven(half - receiveCorrection);
  const double thirdBit = vb::RoundHalfEven(third - sendCorrection);
  if (std::abs(halfBit) > 9.0e18 || std::abs(thirdBit) > 9.0e18) return std::nullopt;
  return Mm53200Delays{static_cast<int64_t>(halfBit), static_cast<int64_t>(thirdBit)};
}

void EmitDec53200(Compiler& c, const std::string& target, const std::string& byteIndex) {
  if (!c.records.LibraryEmittedFlags[kReceiveWritten]) {
    const std::optional<RoutineDelays> delays = CheckedDelays(c, "DEC53200", false);
    if (!delays) return;
    WriteReceiveRoutine(c, *delays);
  }
  Line(c, "CALL", Label(c.records.LibraryLabelNumbers[kReceiveEntry]));
  EmitMove(c, NamedOperand(c, target), NamedOperand(c, kWord), MoveByteIndex(byteIndex));
  c.records.LabelCounter += 1;
  c.records.LibraryEmittedFlags[kReceiveWritten] = true;
}

void EmitCod53200(Compiler& c, const OperandValue& value) {
  std::optional<RoutineDelays> delays;
  if (!c.records.LibraryEmittedFlags[kSendWritten]) {
    delays = CheckedDelays(c, "COD53200", true);
    if (!delays) return;
  }
  EmitMove(c, NamedOperand(c, kWord), value);
  if (delays) WriteSendRoutine(c, *delays);
  Line(c, "CALL", Label(c.records.LibraryLabelNumbers[kSendEntry]));
  c.records.LibraryEmittedFlags[kSendWritten] = true;
}

}  // namespace veldrano::compiler
