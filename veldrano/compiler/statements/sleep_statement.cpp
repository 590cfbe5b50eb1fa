// SLEEP: a busy wait on timer 0. Each run loads the timer and waits for it to
// wrap past 255 to 0; long waits count full runs in WREG1 first. The wrap is
// seen on bit 7 of the timer, which stays clear for 128 counts after it, so
// a poll of a few cycles cannot step over it even at a prescaler of 1; the
// overflow flag is left to the timer's interrupt handler.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/plans/timer0_prescaler.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int64_t kTimerSteps = 256;
constexpr int kMaxFullRuns = 255;
constexpr int kLastCount = 255;
constexpr int kHalfCount = 128;  // bit 7 of the timer

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

// Loads the timer with `preload` and waits until it has wrapped: while bit 7
// is clear for a load below 128 (label `rise`), then while it is set (label
// `wrap`).
void WriteRun(Compiler& c, const std::string& timer, int preload, int32_t wrap, int32_t rise) {
  c.out.Line(AsmInstruction("movlw", AsmNumber(preload, AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", timer));
  const std::string bit7 = timer + ",7";
  if (preload < kHalfCount) {
    c.out.Line(Label(rise));
    c.out.Line(AsmInstruction("clrwdt", ""));
    c.out.Line(AsmInstruction("btfss", bit7));
    c.out.Line(AsmInstruction("goto", Label(rise)));
  }
  c.out.Line(Label(wrap));
  c.out.Line(AsmInstruction("clrwdt", ""));
  c.out.Line(AsmInstruction("btfsc", bit7));
  c.out.Line(AsmInstruction("goto", Label(wrap)));
}

}  // namespace

std::optional<SleepPlan> PlanSleep(std::string_view microseconds, int64_t oscillatorHz, int prescaler) {
  const std::optional<CycleCount> ticks = MicrosecondsToCycles(microseconds, oscillatorHz, prescaler);
  if (!ticks) return std::nullopt;
  SleepPlan plan;
  plan.counts = ticks->Floor();
  if (plan.counts > kLastCount) {
    const int64_t full = plan.counts / kTimerSteps;
    plan.fullRuns = full > kMaxFullRuns ? kMaxFullRuns + 1 : static_cast<int>(full);
    plan.preload = static_cast<int>(kLastCount - (plan.counts - full * kTimerSteps));
  } else {
    plan.preload = static_cast<int>(kLastCount - plan.counts);
  }
  return plan;
}

bool SleepFits(Compiler& c, std::string_view microseconds) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return false;
  const std::optional<SleepPlan> plan = PlanSleep(microseconds, *hz, Timer0PrescalerFactor(c.model));
  return plan && plan->counts >= 1 && plan->fullRuns <= kMaxFullRuns && plan->preload >= 1;
}

void EmitSleep(Compiler& c, const std::string& microseconds) {
  if (!SleepFits(c, microseconds)) throw GeneratorDefect("SLEEP of a time its timer runs do not reach: " + microseconds);
  const std::optional<SleepPlan> plan =
      PlanSleep(microseconds, *WholeHertz(c.model.OscillatorHz), Timer0PrescalerFactor(c.model));
  int32_t& counter = c.records.LabelCounter;
  c.out.Line("LABEL_SL" + std::to_string(counter));
  if (HasBit(c, "tmr0on") && c.model.TimerSettings[0].Enable == 0) EmitBitOp(c, BitOp::Set, "tmr0on");
  counter += 1;
  const std::string timer = Timer0Register(c);
  if (plan->fullRuns > 0) {
    const int32_t m = counter;
    c.out.Line(AsmInstruction("movlw", AsmNumber(plan->fullRuns, AsmForm::Decimal)));
    c.out.Line(AsmInstruction("movwf", "WREG1  "));
    c.out.Line(Label(m));
    WriteRun(c, timer, 1, m + 1, m + 2);
    c.out.Line(AsmInstruction("decfsz", "WREG1,1"));
    c.out.Line(AsmInstruction("goto", Label(m)));
    counter += 3;
  }
  const int32_t m = counter;
  WriteRun(c, timer, plan->preload, m, m + 1);
  counter += 2;
}

}  // namespace veldrano::compiler
