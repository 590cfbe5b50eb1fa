#pragma once
// The register definitions of the program head: one CBLOCK per run of
// variables in a bank, the "#Define" lines of BIT variables and the fixed
// register aliases.
namespace veldrano::compiler {

struct Compiler;

void WriteRegisterDefinitions(Compiler& c);
void WriteBitAliases(Compiler& c);

}  // namespace veldrano::compiler
