#pragma once
// The program skeleton and the run-time register declarations.
#include <cstdint>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// Appends the head of the generated program, the interrupt section and the
// main block up to the initialisation after "LABELmain"; true when written (also
// when there is nothing to write).
bool WriteProgramSkeleton(Compiler& c);
// The head alone: header, processor lines, configuration words, device
// include, register definitions, bit aliases, macro library and reset vector
// up to "        goto    LABELmain".
void WriteProgramHead(Compiler& c);
// The macro definitions of the head.
void EmitMacroLibrary(Compiler& c);

// Sections of the skeleton after the head.
void WriteInterruptSection(Compiler& c);
// Starts with the main-block marker and "LABELmain"; ends with WritePeripheralInit.
void WriteMainBlock(Compiler& c);

// Declares WREG1..WREG4 and the COUNT variables through synthetic DIM statements.
void DeclareRuntimeRegisters(Compiler& c);
// Declares the character LCD's pins when the LCD is enabled.
void SetupLcdPins(Compiler& c);

// The line that separates the blocks of the head: ";" and 86 "-".
inline constexpr const char* kRuleLine =
    ";--------------------------------------------------------------------------------------";
// The marker before the macro library, the landmark of the head's end.
inline constexpr const char* kListMarkerLine =
    ";--------list--------------------------------------------------------------------------";
inline constexpr const char* kMainMarkerLine =
    ";--------list-main---------------------------------------------------------------------";

}  // namespace veldrano::compiler
