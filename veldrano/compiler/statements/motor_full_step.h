#pragma once
// The full-step rotation routines of the stepper motors, which the start-up
// code writes and MOTORSTEP's timing counts.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The routine that rotates the phase pattern one full step, right or left:
// its lines, and the lines written.
std::vector<std::string> MotorFullStepLines(Compiler& c, bool right);
void WriteMotorFullStep(Compiler& c, bool right);

}  // namespace veldrano::compiler
