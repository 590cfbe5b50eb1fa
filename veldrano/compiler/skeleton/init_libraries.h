#pragma once
// Library writers that the start-up code calls: 1-Wire, dot-matrix display,
// graphic LCD and the character LCD's control pins.
#include <string>

namespace veldrano::compiler {

struct Compiler;

void EmitOwWaitRoutines(Compiler& c);
void EmitOwResetRoutine(Compiler& c);
void EmitOwInRoutine(Compiler& c);
void EmitOwOutRoutine(Compiler& c);
void EmitMatrixLibrary(Compiler& c);
void EmitGlcdLibrary(Compiler& c);
// The bcf of the LCD pin `pin` ("RS", "RW" or "E").
void EmitLcdPinClear(Compiler& c, const std::string& pin);

}  // namespace veldrano::compiler
