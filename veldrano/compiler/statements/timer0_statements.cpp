// ON TIMER, TIMER ON and TIMER OFF: a periodic interrupt of timer 0. ON
// TIMER chooses a prescaler, a timer load and a post-scaler counted in T0REG
// and writes the handler in place; TIMER ON and TIMER OFF switch it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/plans/timer0_prescaler.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The reload is 256 - ticks, so 254 ticks give the smallest reload, 2.
constexpr int kMaxTicks = 254;
constexpr int kMaxPostscale = 255;
constexpr int kLargestPrescalerStep = 8;  // 2^8 = 256
// The longest period that the search may reach: (latency + kReach) * 255.
constexpr int64_t kReach = 32642;

// The period's whole instruction cycles: ms rounded, then ms * F / 4000.
std::optional<int64_t> PeriodCycles(Compiler& c, std::optional<int64_t> milliseconds) {
  // No value comes back when the clock or the time is unusable, which callers treat as a period
  // out of reach. The appended "000" turns milliseconds into microseconds: 10 ms at 4 MHz gives
  // 10000 cycles.
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz || !milliseconds || *milliseconds >= kLiteralPastEveryRange) return std::nullopt;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(std::to_string(*milliseconds) + "000", *hz);
  if (!cycles) return std::nullopt;
  return cycles->Floor();
}

void LoadConstant(Compiler& c, const std::string& target, int value) {
  EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, target), ConstantOperand(value)});
}

// The prescaler bits into the register map, then the timer's option register
// written from all its bits: OPTION_REG, the OPTION instruction, or T0CON.
void WriteTimer0Option(Compiler& c, int selection, int psa) {
  // The bits must be in the register map first, because the whole option value is read back from
  // it below. CLRWDT precedes the write since the prescaler may move between timer and watchdog.
  SetTimer0PrescalerBits(c, selection, psa);
  c.out.Line(AsmInstruction("clrwdt", ""));
  int16_t value = 0;
  std::string target;
  bool optionInstruction = false;
  // RegisterValue takes no name: it reads the register that the HasRegister call just before it
  // found, so no other lookup may come between them.
  if (HasRegister(c, "option_reg")) {
    value = RegisterValue(c);
    target = "OPTION_REG";
  } else if (HasRegisterBase(c, "option_reg")) {
    value = RegisterValueAlt(c);
    optionInstruction = true;
  }
  // T0CON is looked up last and wins over either option form.
  if (HasRegister(c, "t0con")) {
    value = RegisterValue(c);
    target = "T0CON";
    optionInstruction = false;
  }
  if (target.empty() && !optionInstruction) return;
  c.out.Line(AsmInstruction("movlw", AsmNumber(value, AsmForm::Decimal)));
  c.out.Line(optionInstruction ? AsmInstruction("OPTION", "") : AsmInstruction("movwf", target));
}

// The prescaler selection of a factor: 2 -> 0 ... 256 -> 7; 1 -> 0.
int PrescalerSelection(int factor) {
  int selection = 0;
  // Each halving is one selection step: 8 goes to 4, then 2, giving 2. Factor 1 shares selection 0
  // with factor 2, so the caller must tell them apart by PSA.
  while (factor > 2) {
    factor /= 2;
    ++selection;
  }
  return selection;
}

}  // namespace

// Takes the first fit, not the closest: the smallest prescaler, then the smallest post-scaler,
// then the fewest ticks. For 1000 cycles and latency 0, one overflow at prescaler 2 reaches at
// most 510, and two miss with 996 and 1004. Three overflows of 166 ticks make (2 + 332) * 3 =
// 1002, within one prescaler step, so the plan is 2, 3, 166.
std::optional<OnTimerPlan> PlanOnTimer(int64_t periodCycles, int latency) {
  // Bounds the search before the three loops start; with latency 0 the limit is 32642 * 255 =
  // 8323710 cycles.
  if (periodCycles > (latency + kReach) * kMaxPostscale) return std::nullopt;
  for (int k = 1; k <= kLargestPrescalerStep; ++k) {
    const int64_t p = int64_t{1} << k;
    for (int s = 1; s <= kMaxPostscale; ++s) {
      for (int r = latency + 2; r <= kMaxTicks; r += 2) {
        const int64_t t = (latency + 2 + r * p) * s;
        if (t - p <= periodCycles && periodCycles <= t + p)
          return OnTimerPlan{static_cast<int>(p), s, r};
      }
    }
  }
  return std::nullopt;
}

namespace {

// The handler's latency in cycles, made even.
int EvenLatency(const CompilerRecords& r) {
  return r.HandlerLatencyCycles % 2 != 0 ? r.HandlerLatencyCycles - 1 : r.HandlerLatencyCycles;
}

}  // namespace

// Runs the same calculation as EmitOnTimerHead but writes no code and leaves the records alone, so
// both agree on which periods are possible.
bool OnTimerReaches(Compiler& c, std::optional<int64_t> milliseconds) {
  const std::optional<int64_t> h = PeriodCycles(c, milliseconds);
  return h && PlanOnTimer(*h, EvenLatency(c.records));
}

// Opens the handler and leaves it open: the statement's code follows, then EmitOnTimerTail. When
// false comes back no code was written, so the tail must not follow.
bool EmitOnTimerHead(Compiler& c, std::optional<int64_t> milliseconds) {
  CompilerRecords& r = c.records;
  r.HandlerLatencyCycles = EvenLatency(r);
  const int latency = r.HandlerLatencyCycles;
  const std::optional<int64_t> h = PeriodCycles(c, milliseconds);
  const std::optional<OnTimerPlan> plan = h ? PlanOnTimer(*h, latency) : std::nullopt;
  if (!plan) {
    AddErrorOrDefect(c, CompilerDiagnostic{std::nullopt, LoadText(72)});
    return false;
  }
  const int64_t p = plan->prescaler;
  // The period with one prescaler step more per overflow; the figure is in cycles.
  const int64_t e = (p + 2 + latency + plan->ticks * p) * plan->postscale;
  // Continuing the 1000-cycle example, e is (2 + 2 + 0 + 332) * 3 = 1008 and the message begins
  // with (+10).
  if (*h != e) {
    const bool shorter = *h < e;
    const int64_t figure = std::llabs(shorter ? *h - e - p : *h - e + p);
    AddMessage(c, c.CurrentLine, std::string(shorter ? "(+" : "(-") + std::to_string(figure) + ")" + LoadText(28));
  }
  r.OnTimerPrescaler = static_cast<int16_t>(p);
  r.OnTimerPostscale = static_cast<int16_t>(plan->postscale);
  // The timer overflows on passing 255, so 166 ticks need a load of 90.
  r.OnTimerReload = static_cast<int16_t>(256 - plan->ticks);

  std::string flag = Timer0FlagName(c);
  if (flag.empty()) flag = "TIMER";
  // The handler stands in the middle of the program, so the main flow has to jump over it to the
  // label that the tail writes.
  c.out.Line(AsmInstruction("goto", "LABEL_TIMER"));
  EmitSubHeading(c, flag);
  c.out.Line(AsmInstruction("clrwdt", ""));
  LoadConstant(c, Timer0Register(c), r.OnTimerReload);
  // DECFSZ skips the GOTO only when T0REG reaches zero, so the statement runs once per post-scaler
  // count of overflows; the other overflows go straight to the handler's end.
  c.out.Line(AsmInstruction("decfsz", "T0REG,1"));
  c.out.Line(AsmInstruction("goto", "LABEL_T0IF1"));
  return true;
}

void EmitOnTimerTail(Compiler& c) {
  // The reload stands before LABEL_T0IF1, so only a finished count restarts T0REG. EmitEndSub
  // comes after the label because both paths need the handler's ending.
  LoadConstant(c, "T0REG", c.records.OnTimerPostscale);
  c.out.Line("LABEL_T0IF1");
  EmitEndSub(c);
  c.out.Line("LABEL_TIMER");
}

// Uses the prescaler, reload and post-scaler that EmitOnTimerHead stored. The two bits go into the
// register map before WriteTimer0Option, which writes them out with the rest of T0CON.
void EmitTimerOn(Compiler& c) {
  const CompilerRecords& r = c.records;
  const int factor = r.OnTimerPrescaler;
  SetBitValue(c, "tmr0ON", 1);
  SetBitValue(c, "T08BIT", 1);
  WriteTimer0Option(c, PrescalerSelection(factor), factor == 1 ? 1 : 0);
  LoadConstant(c, Timer0Register(c), r.OnTimerReload);
  LoadConstant(c, "T0REG", r.OnTimerPostscale);
  // Interrupts come on last, once the timer and T0REG are loaded; an interrupt that found T0REG at
  // 0 would count it down through 255 first.
  EmitBitOp(c, BitOp::Set, Timer0EnableName(c));
  EmitBitOp(c, BitOp::Set, "GIE");
}

void EmitTimerOff(Compiler& c) {
  const TimerConfig& t0 = c.model.TimerSettings[0];
  // The option register is rewritten only when ON TIMER's prescaler differs from the project's
  // own, which is then put back.
  if (c.records.OnTimerPrescaler != Timer0PrescalerFactor(c.model)) {
    SetBitValue(c, "T08BIT", t0.LBit);
    WriteTimer0Option(c, Timer0PrescalerSelection(c), t0.Psa);
  }
  EmitBitOp(c, BitOp::Clear, Timer0EnableName(c));
  // GIE stays set while the project enables other interrupts, as clearing it would stop those too.
  if (!c.model.AnyInterruptEnabled) EmitBitOp(c, BitOp::Clear, "GIE");
}

}  // namespace veldrano::compiler
