#pragma once
// The program skeleton and the run-time register declarations.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrano {
struct ProjectModel;
}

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

// Declares one name of the compiler's own as the DIM line of its words would
// (DIM name AS type [bit]): the compile of a project passes the statement
// compile, whose DIM check judges each.
using DimDeclarer = void (*)(Compiler& c, std::vector<std::string> words);
// Declares WREG1..WREG4, the context copies and the features' registers.
// Returns the context copies that found no place the vectors reach.
std::vector<std::string> DeclareRuntimeRegisters(Compiler& c, DimDeclarer declare);
// Declares the character LCD's pins when the LCD is enabled and prepares
// its bus and commands; nothing when the settings are refused.
void SetupLcdPins(Compiler& c, DimDeclarer declare);
// The refusal of an enabled LCD whose control pins or data bus are of no
// form it takes (message 19); nullopt when it is set up.
std::optional<std::string> LcdSetupRefusal(const ProjectModel& m);

// The line that separates the blocks of the head: ";" and 86 "-".
inline constexpr const char* kRuleLine =
    ";--------------------------------------------------------------------------------------";
// The marker before the macro library, the landmark of the head's end.
inline constexpr const char* kListMarkerLine =
    ";--------list--------------------------------------------------------------------------";
inline constexpr const char* kMainMarkerLine =
    ";--------list-main---------------------------------------------------------------------";

}  // namespace veldrano::compiler
