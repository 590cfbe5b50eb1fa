// READ: one conversion of the A/D converter. The control registers' values
// are worked out at compile time in the register map (the configured bits
// stay there for the rest of the build) and loaded whole; the code then
// waits the acquisition time, starts the conversion, waits for its end and
// moves the result.
#include <array>
#include <cmath>
#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/plans/adc_plan.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/timing_statements.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kAcquisitionMicroseconds = "10";

// Beside a handler that converts too, a conversion holds interrupts from its
// channel's selection to its result's move: a handler's conversion would
// change the channel under the acquisition or the result before its move.
constexpr const char* kHoldCopy = "TABREG";

// The group mode and select bits of a channel on devices with ADCHS.
struct ChannelGroup {
  int channel;
  int acmod1, acmod0;
  const char* select1;
  const char* select0;
  int select1Value, select0Value;
};

constexpr std::array<ChannelGroup, 9> kChannelGroups = {{
    {0, 0, 0, "GASEL1", "GASEL0", 0, 0},
    {4, 0, 0, "GASEL1", "GASEL0", 0, 1},
    {8, 0, 0, "GASEL1", "GASEL0", 1, 0},
    {1, 0, 1, "GBSEL1", "GBSEL0", 0, 0},
    {5, 0, 1, "GBSEL1", "GBSEL0", 0, 1},
    {2, 1, 0, "GCSEL1", "GCSEL0", 0, 0},
    {6, 1, 0, "GCSEL1", "GCSEL0", 0, 1},
    {3, 1, 1, "GDSEL1", "GDSEL0", 0, 0},
    {7, 1, 1, "GDSEL1", "GDSEL0", 0, 1},
}};

// A select bit, or its twin with S in place of G (SASEL0 for GASEL0).
void SetSelectBit(Compiler& c, const std::string& name, int value) {
  if (!SetBitValue(c, name, value)) SetBitValue(c, "S" + name.substr(1), value);
}

void LoadChannelGroup(Compiler& c, int channel) {
  for (const ChannelGroup& g : kChannelGroups) {
    if (g.channel != channel) continue;
    SetBitValue(c, "ACMOD1", g.acmod1);
    SetBitValue(c, "ACMOD0", g.acmod0);
    SetSelectBit(c, g.select1, g.select1Value);
    SetSelectBit(c, g.select0, g.select0Value);
  }
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValueByName(c, "ADCHS"), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", "ADCHS"));
}

// The start bit's name; the last of the names the device has.
std::optional<std::string> StartBit(Compiler& c) {
  std::optional<std::string> name;
  for (const char* candidate : kAdcStartBits)
    if (HasBit(c, candidate)) name = candidate;
  return name;
}

bool AcquisitionDelayNeeded(Compiler& c) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return false;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(kAcquisitionMicroseconds, *hz);
  return cycles && cycles->Floor() > 0;
}

}  // namespace

void EmitRead(Compiler& c, int channel, const std::string& target, bool high) {
  // The check refused a chip with no start bit.
  const std::optional<std::string> start = StartBit(c);
  if (!start) throw GeneratorDefect("READ on a chip with no A/D start bit");
  const PinoutSettings& pins = c.model.PinoutSettings;
  const std::optional<InterruptHold> hold =
      c.handlerContext.adc ? PlanInterruptHold(c, kHoldCopy) : std::optional<InterruptHold>();
  if (hold) EmitHoldInterrupts(c, *hold);

  SetAdcClockBits(c);
  SetBitValue(c, "vcfg0", pins.Vcfg & 1);
  SetBitValue(c, "vcfg1", (pins.Vcfg >> 1) & 1);
  SetBitValue(c, "vcfg", pins.Vcfg);
  SetBitValue(c, "adfm", pins.Adfm);
  SetBitValue(c, "chs0", channel & 1);
  SetBitValue(c, "chs1", (channel >> 1) & 1);
  SetBitValue(c, "chs2", (channel >> 2) & 1);
  SetBitValue(c, "chs3", (channel >> 3) & 1);
  if (HasRegister(c, "ADCHS")) LoadChannelGroup(c, channel);
  SetBitValue(c, "adon", 1);
  c.out.Line(AsmInstruction("movlw", AsmNumber(RegisterValue(c), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", "ADCON0"));

  // A few microseconds: every wait up to a millisecond at 64 MHz fits the loops.
  if (AcquisitionDelayNeeded(c)) EmitPause(c, SureDelay(c, PlanPause(c, kAcquisitionMicroseconds)));
  const bool adif = HasBit(c, "adif");
  if (adif) EmitBitOp(c, BitOp::Clear, "adif");
  EmitBitOp(c, BitOp::Set, *start);
  if (adif) EmitBitOp(c, BitOp::SkipIfSet, "adif");
  else EmitBitOp(c, BitOp::SkipIfClear, *start);
  c.out.Line(AsmInstruction("GOTO", "$-1"));

  SymbolLookupContext lookup = c.Lookup();
  if (HasRegister(c, "ADRES")) {
    EmitMove(c, NamedOperand(c, target), NamedOperand(c, "ADRES"));
  } else if (IsWordVariable(lookup, target) || IsLongVariable(lookup, target)) {
    const bool wide = IsLongVariable(lookup, target);
    EmitMove(c, NamedOperand(c, target), NamedOperand(c, "ADRESL"), 0);
    EmitMove(c, NamedOperand(c, target), NamedOperand(c, "ADRESH"), 1);
    if (wide) c.out.Line(AsmInstruction("CLRF", target + "+2"));
  } else {
    EmitMove(c, NamedOperand(c, target), NamedOperand(c, high ? "ADRESH" : "ADRESL"), 0);
  }
  if (hold) EmitRestoreInterrupts(c, *hold);
}

}  // namespace veldrano::compiler
