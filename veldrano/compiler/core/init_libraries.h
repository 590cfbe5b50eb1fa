#pragma once
// Library writers that the start-up code calls: 1-Wire, dot-matrix display,
// graphic LCD.

namespace veldrano::compiler {

struct Compiler;

void EmitOwWaitRoutines(Compiler& c);
void EmitOwResetRoutine(Compiler& c);
void EmitOwInRoutine(Compiler& c);
void EmitOwOutRoutine(Compiler& c);
void EmitMatrixLibrary(Compiler& c);
void EmitGlcdLibrary(Compiler& c);

}  // namespace veldrano::compiler
