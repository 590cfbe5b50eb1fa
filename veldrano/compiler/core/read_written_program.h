#pragma once
// The one place a written program is read. A compile's reading always has
// the chip's register map, each line's origin and the assembler's layout,
// and is kept until the text it read changes: the passes and checks that
// read the same text share one reading.
#include <memory>
#include <string>
#include <vector>

#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {

struct Compiler;

// What the reader is given besides the lines.
struct WrittenProgramInputs {
  CoreWidth core = CoreWidth::Bits14;
  RegisterMapView map;
  std::vector<long> origins;
  AssemblerLayout layout;
};

// A reading of lines with what the caller gives (a reader of its own,
// without a compile).
std::shared_ptr<const WrittenProgram> ReadWrittenProgram(const std::vector<std::string>& lines,
                                                         WrittenProgramInputs inputs);

// The compile's reading of its program as it stands in the assembler text.
std::shared_ptr<const WrittenProgram> ReadWrittenProgram(Compiler& c);

// The compile's reading of `lines`: the program as a pass holds it takes
// the text's origins and the user's marks; another text (a stretch, a pass's
// rewrite) is the compiler's own code. `unknownMacroWords`: the words of a
// call of the compiler's macros that no definition gives.
std::shared_ptr<const WrittenProgram> ReadWrittenProgram(Compiler& c, const std::vector<std::string>& lines,
                                                         int unknownMacroWords = 2);

// Lets the compile's reading go: a pass replaced the text it read.
void ForgetWrittenProgram(Compiler& c);

// The macro definitions of lines, read for the compile's chip.
MacroDefinitions MacroDefinitionsIn(Compiler& c, const std::vector<std::string>& lines);

}  // namespace veldrano::compiler
