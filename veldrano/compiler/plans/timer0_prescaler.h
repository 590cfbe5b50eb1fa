#pragma once
// Timer 0's prescale ratio as its settings give it.
#include <cstdint>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

// 1 with the prescaler on the watchdog, else 2..256.
int16_t Timer0PrescalerFactor(const ProjectModel& model);

}  // namespace veldrano::compiler
