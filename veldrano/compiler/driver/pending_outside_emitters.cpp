// Stand-ins of emitters whose subsystems are not written yet: each accepts its
// statement and emits nothing. A subsystem that provides an emitter takes its
// line out of here.
#include "veldrano/compiler/driver/outside_emitters.h"

namespace veldrano::compiler {


void EmitMatrixPrint(Compiler&, const std::array<std::string*, 8>&) {}
void EmitMatrixBrght(Compiler&, uint8_t&) {}
void EmitMatrixBlink(Compiler&, uint8_t&) {}
void EmitMatrixClear(Compiler&) {}
void EmitMatrixTest(Compiler&) {}
void EmitMatrixAttrib(Compiler&, std::array<uint8_t, 4>&) {}
void EmitOwReset(Compiler&) {}
void EmitOwIn(Compiler&) {}
void EmitOwOut(Compiler&) {}
void EmitDs1820In(Compiler&) {}
void EmitGp2In(Compiler&) {}
void EmitRc5(Compiler&, int16_t&) {}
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
void EmitGetPut(Compiler&) {}

void EmitGlcdStatement(Compiler&) {}
void TranslateHidStatement(Compiler&) {}
void GenerateUsbHidFirmware(Compiler&) {}

}  // namespace veldrano::compiler
