#include "veldrano/compiler/expr/work_registers.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

int VariableBytes(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  if (IsLongVariable(lookup, name)) return 3;
  return IsWordVariable(lookup, name) ? 2 : 1;
}

int WorkRegisterBytes(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  if (IsLongVariable(lookup, name)) return 3;
  if (IsWordVariable(lookup, name)) return 2;
  if (FindRegisterSymbol(lookup, name)) return 1;
  const FeatureUse& use = c.records.FeatureUse;
  return use.UsesLongVariables ? 3 : use.UsesWordVariables ? 2 : 1;
}

void EmitRows(Compiler& c, std::span<const AsmRow> rows) {
  for (const AsmRow& row : rows) {
    if (*row.mnemonic == '\0') c.out.Line(row.operands);
    else c.out.Line(AsmInstruction(row.mnemonic, row.operands));
  }
}

}  // namespace veldrano::compiler
