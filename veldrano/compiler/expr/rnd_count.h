#pragma once
// RND and the COUNT interrupt routine.
namespace veldrano::compiler {

struct Compiler;

// RND x: a pseudo-random byte from timer 0 into the variable of token 1.
void EmitRnd(Compiler& c);
// The COUNT interrupt routine, after the passes when a counter is enabled.
void EmitCountRoutine(Compiler& c);

}  // namespace veldrano::compiler
