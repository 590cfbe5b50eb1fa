#pragma once
// The full-step rotation routines of the stepper motors, which the start-up
// code writes and MOTORSTEP's timing counts.
namespace veldrano::compiler {

struct Compiler;

// The routine that rotates the phase pattern one full step, right or left.
void WriteMotorFullStep(Compiler& c, bool right);

}  // namespace veldrano::compiler
