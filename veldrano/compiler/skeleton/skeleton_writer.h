#pragma once
// The program skeleton, the run-time register declarations and the
// character-LCD and keypad statements.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

// Appends the head of the generated program up to the initialisation after
// "LABELmain"; -1 when written (also when there is nothing to write).
int16_t WriteProgramSkeleton(Compiler& c);
// The macro definitions of the head.
void EmitMacroLibrary(Compiler& c);
// Declares WREG1..WREG4 and the COUNT variables through synthetic DIM statements.
void DeclareRuntimeRegisters(Compiler& c);
// Declares the character LCD's pins when the LCD is enabled.
void SetupLcdPins(Compiler& c);
void EmitLcdStatement(Compiler& c);
void EmitKeyboardInput(Compiler& c);

// The line that separates the blocks of the head: ";" and 86 "-".
inline constexpr const char* kRuleLine =
    ";--------------------------------------------------------------------------------------";

}  // namespace veldrano::compiler
