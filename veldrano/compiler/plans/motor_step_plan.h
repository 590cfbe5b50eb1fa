#pragma once
// The step-rate delay of a motor's counted steps, from its settings.
#include <cstdint>
#include <optional>

#include "veldrano/compiler/expr/delay_generator.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

struct Compiler;

// The cycles of one counted step besides its rate delay: the step, the call
// of the delay and its return, the loop's test, count and jump back. Every
// counted MOTORSTEP pads its loop to this length.
inline constexpr int32_t kMotorStepCycles = 80;
// The cycles of motor n's (0 to 2) step-rate delay, when the start-up code
// writes one: the motor enabled, its rate and the oscillator above 0. The
// step period less kMotorStepCycles.
std::optional<int32_t> MotorStepCycles(const ProjectModel& model, int motor);
// The plan of that delay; nullopt when none is written or no loop fits it.
std::optional<DelayPlan> MotorStepDelay(const Compiler& c, int motor);
// Whether that delay can be built (true when none is written); else the
// project's check refuses the motor.
bool MotorStepDelayFits(const Compiler& c, int motor);
// The largest constant count of MOTORSTEP: what its step counter holds.
int64_t MotorStepCountLargest(Compiler& c);

}  // namespace veldrano::compiler
