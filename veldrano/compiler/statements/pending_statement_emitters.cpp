// Stand-ins of the statement emitters that are not written yet: each refuses
// its statement with a counted error naming the line, so that a program using
// it never builds as if it had compiled. An emitter that gets its own file
// takes its line out of here.
#include "veldrano/compiler/driver/compiler_state.h"
#include "veldrano/compiler/driver/diagnostics.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

void NotAvailableYet(Compiler& c) {
  c.MessageText = std::to_string(c.CurrentLine) + " - " + c.Token(0) + " not available yet";
  AddError(c);
}

}  // namespace

void EmitPause(Compiler& c) { NotAvailableYet(c); }
void EmitSleep(Compiler& c, std::string) { NotAvailableYet(c); }
void EmitOnTimer(Compiler& c) { NotAvailableYet(c); }
void EmitTimerOn(Compiler& c) { NotAvailableYet(c); }
void EmitTimerOff(Compiler& c) { NotAvailableYet(c); }
void EmitReverse(Compiler& c) { NotAvailableYet(c); }
void EmitRotate(Compiler& c) { NotAvailableYet(c); }
void EmitToggle(Compiler& c) { NotAvailableYet(c); }
void EmitPeek(Compiler& c) { NotAvailableYet(c); }
void EmitPoke(Compiler& c) { NotAvailableYet(c); }
void EmitHardwareUsart(Compiler& c) { NotAvailableYet(c); }
void EmitSoftUsartSend(Compiler& c) { NotAvailableYet(c); }
void EmitSoftUsartReceive(Compiler& c) { NotAvailableYet(c); }
void EmitDecAsc(Compiler& c) { NotAvailableYet(c); }
void EmitDisplay(Compiler& c) { NotAvailableYet(c); }
void EmitSound(Compiler& c) { NotAvailableYet(c); }
void EmitDec53200(Compiler& c) { NotAvailableYet(c); }
void EmitCod53200(Compiler& c) { NotAvailableYet(c); }
void EmitRead(Compiler& c) { NotAvailableYet(c); }
void EmitPulseIn(Compiler& c) { NotAvailableYet(c); }
void EmitPulseOut(Compiler& c) { NotAvailableYet(c); }
void EmitCount(Compiler& c) { NotAvailableYet(c); }
void EmitVout(Compiler& c) { NotAvailableYet(c); }
void EmitMotor(Compiler& c) { NotAvailableYet(c); }

}  // namespace veldrano::compiler
