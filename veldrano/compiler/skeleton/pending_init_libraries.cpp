// Stand-ins of the start-up libraries: they write nothing yet.
#include "veldrano/compiler/skeleton/init_libraries.h"

namespace veldrano::compiler {

void EmitOwWaitRoutines(Compiler&) {}
void EmitOwResetRoutine(Compiler&) {}
void EmitOwInRoutine(Compiler&) {}
void EmitOwOutRoutine(Compiler&) {}
void EmitMatrixLibrary(Compiler&) {}
void EmitGlcdLibrary(Compiler&) {}
void EmitLcdPinClear(Compiler&) {}

}  // namespace veldrano::compiler
