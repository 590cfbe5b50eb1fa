#pragma once
// The COUNT interrupt routine: the port-change handler that counts edges for
// the enabled counters.
namespace veldrano::compiler {

struct Compiler;

// Written after the passes when a counter is enabled.
void EmitCountRoutine(Compiler& c);

}  // namespace veldrano::compiler
