/*
 * Works out the wait that pads a motor's counted step to its rate: MotorStepCycles derives the
 * cycles and MotorStepDelay looks for a delay plan that gives them.
 */
#include "veldrano/compiler/plans/motor_step_plan.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {

std::optional<int32_t> MotorStepCycles(const ProjectModel& model, int motor) {
  const MotorSettings& m = model.Mot[static_cast<std::size_t>(motor)];
  const double fosc = SettingNumber(model.OscillatorHz);
  const double freq = SettingNumber(m.Freq);
  if (!(fosc > 0) || !m.InUse() || !(freq > 0)) return std::nullopt;
  // An instruction cycle is four oscillator periods: 4 MHz and 300 Hz give 3333 whole cycles, less
  // 80 leaves 3253. A rate too fast goes negative, which MotorStepDelay refuses.
  const double cycles = vb::Int((1 / freq) / (1 / (fosc / 4))) - kMotorStepCycles;
  return cycles > 2147483647.0 ? 2147483647 : static_cast<int32_t>(cycles);
}

std::optional<DelayPlan> MotorStepDelay(const Compiler& c, int motor) {
  const std::optional<int32_t> cycles = MotorStepCycles(c.model, motor);
  if (!cycles || *cycles < 0) return std::nullopt;
  return PlanDelay(*cycles, DelayCostsOf(c, false));
}

bool MotorStepDelayFits(const Compiler& c, int motor) {
  // Having no cycles means no delay is written, which must not count as a failure.
  return !MotorStepCycles(c.model, motor) || MotorStepDelay(c, motor);
}

int64_t MotorStepCountLargest(Compiler& c) {
  // The counter is a work register, a WORD at least beside a motor.
  const int bytes = std::max(2, WorkRegisterBytes(c, "WREG4"));
  return (int64_t{1} << (8 * bytes)) - 1;
}

}  // namespace veldrano::compiler
