#pragma once
// The passes over the finished generated program, run by the compile driver
// in this order: relative jumps, array operands, bank selects, page selects,
// and on 18-series devices the pseudo-instruction rewrite.
namespace veldrano::compiler {

struct Compiler;

void ResolveRelativeJumps(Compiler& c);
void ExpandArrayOperands(Compiler& c);
// Both stop when CompileAbortFlag is set.
void InsertBankSelects(Compiler& c);
void InsertPageSelects(Compiler& c);
void ExpandQor18PseudoOps(Compiler& c);

}  // namespace veldrano::compiler
