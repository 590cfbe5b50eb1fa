#pragma once
// Widths of variables and of the generated program's work registers WREG1
// to WREG4, and the fixed routine lines written around them.
#include <span>
#include <string>

namespace veldrano::compiler {

struct Compiler;

// Bytes of a variable as declared: 3 for LONG, 2 for WORD, else 1.
int VariableBytes(Compiler& c, const std::string& name);

// Bytes of a work register as declared (1, 2 or 3); before the work
// registers are declared, the width the FeatureUse flags ask for.
int WorkRegisterBytes(Compiler& c, const std::string& name);

// One line of a fixed routine: an instruction, or a label when the mnemonic
// is empty.
struct AsmRow {
  const char* mnemonic;
  const char* operands;
};
void EmitRows(Compiler& c, std::span<const AsmRow> rows);

}  // namespace veldrano::compiler
