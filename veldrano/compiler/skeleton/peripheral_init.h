#pragma once
// The peripheral half of the start-up code.
#include <cstdint>
#include <optional>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

struct Compiler;

// Pin directions into the TRIS bits and TrisInitText; PSPMODE cleared.
void BuildTrisInitTexts(Compiler& c);
// Timer 0's prescale ratio: 1 with the prescaler on the watchdog, else 2..256.
int16_t Timer0PrescalerFactor(const ProjectModel& model);

// The RC5 page's settings can be built: the timing, the lengths, the time-out.
bool Rc5SettingsFit(const ProjectModel& model);

// The cycles of motor n's (0 to 2) step-rate delay, when the start-up code
// writes one: the motor enabled, its rate and the oscillator above 0.
std::optional<int32_t> MotorStepCycles(const ProjectModel& model, int motor);
// Whether that delay can be built (true when none is written).
bool MotorStepDelayFits(const Compiler& c, int motor);

// The last step of the start-up code: voltage reference, comparators, ports,
// init-time libraries and set-ups, interrupt registers (INTCON last).
void WritePeripheralInit(Compiler& c);

}  // namespace veldrano::compiler
