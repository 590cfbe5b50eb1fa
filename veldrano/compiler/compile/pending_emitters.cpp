// Stand-ins of the emitters and library writers that are not written yet. A
// statement emitter refuses its statement with a counted error naming the
// line, so that a program using it never builds as if it had compiled; the
// others accept theirs and emit nothing. An emitter that gets its own file
// takes its line out of here.
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/skeleton/init_libraries.h"
#include "veldrano/compiler/skeleton/project_include.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

void NotAvailableYet(Compiler& c) { AddError(c, c.CurrentLine, c.Token(0) + " not available yet"); }
// A GLCD sub-command: the statement's tokens 0 and 1 name it.
void SubCommandNotAvailableYet(Compiler& c) {
  AddError(c, c.CurrentLine, c.Token(0) + " " + c.Token(1) + " not available yet");
}

}  // namespace

void EmitDec53200(Compiler& c) { NotAvailableYet(c); }
void EmitCod53200(Compiler& c) { NotAvailableYet(c); }
void EmitPulseIn(Compiler& c) { NotAvailableYet(c); }
void EmitPulseOut(Compiler& c) { NotAvailableYet(c); }
void EmitCount(Compiler& c) { NotAvailableYet(c); }
void EmitMotor(Compiler& c) { NotAvailableYet(c); }

// Peripheral libraries.
void EmitMatrixPrint(Compiler&, const std::array<std::string*, 8>&) {}
void EmitMatrixBrght(Compiler&, uint8_t&) {}
void EmitMatrixBlink(Compiler&, uint8_t&) {}
void EmitMatrixClear(Compiler&) {}
void EmitMatrixTest(Compiler&) {}
void EmitMatrixAttrib(Compiler&, std::array<uint8_t, 4>&) {}
void EmitGp2In(Compiler&) {}
void EmitPwm(Compiler&) {}
void EmitSoftPwm(Compiler&) {}
void EmitEpwm(Compiler&) {}
void EmitCcpCapture(Compiler&, std::string&) {}
void EmitCcpCompare(Compiler&, std::string&) {}
void EmitCcpCaptureOn(Compiler&) {}
void EmitCcpCompareOn(Compiler&) {}
void EmitPwmOn(Compiler&) {}
void EmitCcpOff(Compiler&) {}
void EmitPwmDuty(Compiler&, std::string&, int16_t&) {}

// Start-up libraries.
void EmitMatrixLibrary(Compiler&) {}

// Graphic LCD: bitmaps.
void EmitGlcdLoadBmp(Compiler& c) { SubCommandNotAvailableYet(c); }

// The graphic-LCD bitmap writer of the project include.
void CaricaBMP(Compiler&, IncludeText&, std::string&, std::string&, int16_t&, int16_t&) {}

}  // namespace veldrano::compiler
