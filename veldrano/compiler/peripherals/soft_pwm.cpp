// PWM on a device without a CCP module: one period of PWMresa steps on any
// port pin, counted in software. The pin starts at one level, changes after
// `duty` steps and the period ends after the last step; a duty of 0 or of
// every step keeps one level the whole period. Beside interrupts the period
// holds them off.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kBadConfiguration = 19;
constexpr int kNoDelay = 35;
// The copy of GIE's register while a period holds interrupts off.
constexpr const char* kHoldCopy = "TABREG";

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

// The step in instruction cycles; nullopt when the settings give no step
// (no steps per period, no oscillator, a step beyond 16 bits).
std::optional<int32_t> SoftPwmStepCycles(std::optional<int64_t> periodMicroseconds, int16_t steps,
                                         const std::string& oscillator) {
  const double fosc = SettingNumber(oscillator);
  if (!periodMicroseconds || steps == 0 || !(fosc > 0)) return std::nullopt;
  const std::optional<int16_t> step = vb::CInt(static_cast<double>(*periodMicroseconds) / steps);
  if (!step) return std::nullopt;
  return vb::CLng(*step / ((1 / (fosc / 4)) * 1000000));
}

// Cycles of one step's pass of the loop besides the step routine's wait:
// the call and the return, both countdowns and their jumps, and the
// selections the passes put there. The pin's change, once a period, is left
// out.
int32_t StepLoopCycles(Compiler& c, const std::string& routine, const std::string& loop, const std::string& kept) {
  const std::vector<std::string> lines = {loop,
                                          AsmInstruction("call", routine),
                                          AsmInstruction("decfsz", "WREG3,1"),
                                          AsmInstruction("goto", kept),
                                          kept,
                                          AsmInstruction("decfsz", "WREG4,1"),
                                          AsmInstruction("goto", loop)};
  int32_t cycles = InstructionCycles(c, "return");
  for (const std::string& line : lines)
    if (line != loop && line != kept) cycles += InstructionCycles(c, FirstAsmToken(line));
  for (const int above : SelectionCyclesAbove(c, lines)) cycles += above;
  return cycles;
}

// The plan of the step routine's wait, or the number of the text that
// refuses the period: no step, a step shorter than the loop, or a wait no
// delay loop counts.
struct StepWait {
  DelayPlan plan;
  int refusal = 0;
};
StepWait WaitOfStep(Compiler& c, std::optional<int64_t> periodMicroseconds) {
  const std::optional<int32_t> step =
      SoftPwmStepCycles(periodMicroseconds, c.model.PwmSettings.PWMresa, c.model.OscillatorHz);
  if (!step) return {{}, kBadConfiguration};
  const int32_t e = c.records.LabelCounter;
  const int32_t wait = *step - StepLoopCycles(c, "LABEL_PW" + std::to_string(e), Label(e + 2), Label(e + 3));
  if (wait < 0) return {{}, kNoDelay};
  const std::optional<DelayPlan> plan = PlanDelay(wait, DelayCostsOf(c, false));
  if (!plan) return {{}, kNoDelay};
  return {*plan, 0};
}

}  // namespace

std::optional<int> SoftPwmRefusal(Compiler& c, std::optional<int64_t> periodMicroseconds) {
  const int refusal = WaitOfStep(c, periodMicroseconds).refusal;
  return refusal ? std::optional<int>(refusal) : std::nullopt;
}

// PWM pin period duty.
void EmitSoftPwm(Compiler& c) {
  const std::string keyword = OperandName(c, 0);
  const std::string pin = OperandName(c, 1);
  const std::string duty = OperandName(c, 3);  // a variable: the check refuses a constant
  const PwmSettings& pwm = c.model.PwmSettings;
  const StepWait step = WaitOfStep(c, OperandNumber(c, 2));
  if (step.refusal) return AddErrorOrDefect(c, keyword + LoadText(step.refusal));
  const int32_t e = c.records.LabelCounter;

  c.records.LabelCounter += 4;
  c.out.Line(AsmInstruction("goto", "LABEL" + std::to_string(e + 1)));
  c.out.Line("LABEL_PW" + std::to_string(e));
  EmitDelay(c, step.plan, true);
  c.out.Line("LABEL" + std::to_string(e + 1));
  EmitMoveByteToByte(c, MoveOperands{NamedOperand(c, "WREG3"), NamedOperand(c, duty)});
  const std::string steps = AsmNumber(pwm.PWMresa, AsmForm::Hex);
  EmitMoveConstToByte(c, MoveOperands{NamedOperand(c, "WREG4"), ConstantOperand(pwm.PWMresa)});
  // A WORD or LONG duty past 255 is past every step: the count of all steps.
  SymbolLookupContext lookup = c.Lookup();
  const int wideBytes = IsWordVariable(lookup, duty) ? 2 : IsLongVariable(lookup, duty) ? 3 : 1;
  if (wideBytes > 1) {
    c.out.Line(AsmInstruction("movf", duty + "+1,0"));
    if (wideBytes > 2) c.out.Line(AsmInstruction("iorwf", duty + "+2,0"));
    c.out.Line(AsmInstruction("movlw", steps));
    EmitBitOp(c, BitOp::SkipIfSet, "Z");
    c.out.Line(AsmInstruction("movwf", "WREG3"));
  }
  // The period holds interrupts off; one raised meanwhile is served after it.
  const std::optional<InterruptHold> hold = PlanInterruptHold(c, kHoldCopy);
  if (hold) EmitHoldInterrupts(c, *hold);
  // A duty of 0 is the other level for the whole period: the count then
  // never reaches 0 within the steps, and the pin never takes its starting level.
  c.out.Line(AsmInstruction("movf", "WREG3,1"));
  EmitBitOp(c, BitOp::SkipIfSet, "Z");
  EmitBitOp(c, pwm.PWMedga == 0 ? BitOp::Set : BitOp::Clear, pin);
  EmitBitOp(c, BitOp::SkipIfClear, "Z");
  EmitBitOp(c, pwm.PWMedga == 1 ? BitOp::Set : BitOp::Clear, pin);
  // A duty of the whole period or more holds the starting level: a count of 0
  // runs out only after 256 steps, past the last step of any period.
  c.out.Line(AsmInstruction("movlw", steps));
  c.out.Line(AsmInstruction("subwf", "WREG3,0"));
  EmitBitOp(c, BitOp::SkipIfClear, "C");
  c.out.Line(AsmInstruction("clrf", "WREG3"));
  c.out.Line(Label(e + 2));
  c.out.Line(AsmInstruction("call", "LABEL_PW" + std::to_string(e)));
  c.out.Line(AsmInstruction("decfsz", "WREG3,1"));
  c.out.Line(AsmInstruction("goto", Label(e + 3)));
  EmitBitOp(c, pwm.PWMedga == 1 ? BitOp::Set : BitOp::Clear, pin);
  c.out.Line(Label(e + 3));
  c.out.Line(AsmInstruction("decfsz", "WREG4,1"));
  c.out.Line(AsmInstruction("goto", Label(e + 2)));
  if (hold) EmitRestoreInterrupts(c, *hold);
}

}  // namespace veldrano::compiler
