// PWM on a device without a CCP module: one period of PWMresa steps on any
// port pin, counted in software. The pin starts at one level, changes after
// `duty` steps and the period ends after the last step.
#include <cstdio>
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Cycles of one pass of the loop besides the step routine's wait.
constexpr int kLoopOverheadCycles = 12;
constexpr int kBadConfiguration = 19;
constexpr int kNoDelay = 35;

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

// The step's wait in instruction cycles; nullopt when the settings give no
// step (no steps per period, no oscillator, a step beyond 16 bits).
std::optional<int32_t> SoftPwmStepCycles(const std::string& periodMicroseconds, int16_t steps,
                                         const std::string& oscillator) {
  const double fosc = vb::Val(oscillator);
  if (steps == 0 || !(fosc > 0)) return std::nullopt;
  const std::optional<int16_t> step = vb::CInt(vb::Val(periodMicroseconds) / steps);
  if (!step) return std::nullopt;
  return vb::CLng(*step / ((1 / (fosc / 4)) * 1000000) - kLoopOverheadCycles);
}

}  // namespace

// PWM pin period duty.
void EmitSoftPwm(Compiler& c) {
  const std::string pin = c.Token(1);
  const std::string duty = c.Token(3);
  const PwmSettings& pwm = c.model.PwmSettings;
  const std::optional<int32_t> cycles = SoftPwmStepCycles(c.Token(2), pwm.PWMresa, c.model.OscillatorHz);
  if (!cycles) return AddError(c, c.CurrentLine, c.Token(0) + LoadText(kBadConfiguration));
  if (*cycles < 0) return AddError(c, c.CurrentLine, c.Token(0) + LoadText(kNoDelay));

  const int32_t e = c.records.LabelCounter;
  c.records.LabelCounter += 4;
  c.out.Line(AsmInstruction("goto", "LABEL" + std::to_string(e + 1)));
  c.out.Line("LABEL_PW" + std::to_string(e));
  EmitDelay(c, *cycles, true);
  c.out.Line("LABEL" + std::to_string(e + 1));
  EmitMoveByteToByte(c, {"WREG3", duty, ""});
  char steps[8];
  std::snprintf(steps, sizeof steps, "0x%X", static_cast<unsigned>(pwm.PWMresa));
  EmitMoveConstToByte(c, {"WREG4", steps, ""});
  EmitBitOp(c, pwm.PWMedga == 0 ? BitOp::Set : BitOp::Clear, pin);
  c.out.Line(Label(e + 2));
  c.out.Line(AsmInstruction("call", "LABEL_PW" + std::to_string(e)));
  c.out.Line(AsmInstruction("decfsz", "WREG3,1"));
  c.out.Line(AsmInstruction("goto", Label(e + 3)));
  EmitBitOp(c, pwm.PWMedga == 1 ? BitOp::Set : BitOp::Clear, pin);
  c.out.Line(Label(e + 3));
  c.out.Line(AsmInstruction("decfsz", "WREG4,1"));
  c.out.Line(AsmInstruction("goto", Label(e + 2)));
}

}  // namespace veldrano::compiler
