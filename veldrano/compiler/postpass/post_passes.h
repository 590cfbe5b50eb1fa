#pragma once
// The passes over the finished generated program, run by the compile driver
// in this order: relative jumps, array operands, bank selects, page selects,
// and on 18-series devices the pseudo-instruction rewrite. Each takes the
// program out of the line buffer and stores it back at its end; a failure
// inside a pass is a counted compile error and leaves the program as it was.
// BankSelectCost and IsFlowInstruction are in bank_rules.h.
namespace veldrano::compiler {

struct Compiler;

void ResolveRelativeJumps(Compiler& c);
void ExpandArrayOperands(Compiler& c);
// Both stop when CompileAbortFlag is set, keeping the lines handled so far.
void InsertBankSelects(Compiler& c);
void InsertPageSelects(Compiler& c);
void ExpandQor18PseudoOps(Compiler& c);

}  // namespace veldrano::compiler
