// Stand-ins of the emitters and library writers that are not written yet:
// they accept their statement and emit nothing. An emitter that gets its own
// file takes its line out of here.
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/glcd_usb/glcd_usb_emitters.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/skeleton/init_libraries.h"
#include "veldrano/compiler/skeleton/project_include.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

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
void EmitGlcdLibrary(Compiler&) {}

// Graphic LCD and USB HID, and the graphic-LCD table writers of the project include.
void EmitGlcdStatement(Compiler&) {}
void TranslateHidStatement(Compiler&) {}
void GenerateUsbHidFirmware(Compiler&) {}
void WriteGlcdSystemFonts(Compiler&, IncludeText&) {}
void CaricaBMP(Compiler&, IncludeText&, std::string&, std::string&, int16_t&, int16_t&) {}

}  // namespace veldrano::compiler
