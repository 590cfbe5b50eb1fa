#pragma once
// The peripheral half of the start-up code.
namespace veldrano::compiler {

struct Compiler;

// Pin directions into the TRIS bits; PSPMODE cleared.
void SetPortDirectionBits(Compiler& c);
// The last step of the start-up code: voltage reference, comparators, ports,
// init-time libraries and set-ups, interrupt registers (INTCON last).
void WritePeripheralInit(Compiler& c);

}  // namespace veldrano::compiler
