// Stand-ins of the statement emitters that are not written yet: each accepts
// its statement and emits nothing. An emitter that gets its own file takes
// its line out of here.
#include "veldrano/compiler/driver/compiler_state.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

void EmitPause(Compiler&) {}
void EmitSleep(Compiler&, std::string) {}
void EmitOnTimer(Compiler&) {}
void EmitTimerOn(Compiler&) {}
void EmitTimerOff(Compiler&) {}
void EmitReverse(Compiler&) {}
void EmitRotate(Compiler&) {}
void EmitToggle(Compiler&) {}
void EmitPeek(Compiler&) {}
void EmitPoke(Compiler&) {}
void EmitHardwareUsart(Compiler&) {}
void EmitSoftUsartSend(Compiler&) {}
void EmitSoftUsartReceive(Compiler&) {}
void EmitDecAsc(Compiler&) {}
void EmitDisplay(Compiler&) {}
void EmitSound(Compiler&) {}
void EmitDec53200(Compiler&) {}
void EmitCod53200(Compiler&) {}
void EmitRead(Compiler&) {}
void EmitPulseIn(Compiler&) {}
void EmitPulseOut(Compiler&) {}
void EmitCount(Compiler&) {}
void EmitVout(Compiler&) {}
void EmitMotor(Compiler&) {}

}  // namespace veldrano::compiler
