// Stand-in until the arithmetic emitters are written: the statement is
// accepted and nothing is emitted.
#include "veldrano/compiler/expr/arithmetic.h"

namespace veldrano::compiler {

void EmitArithmetic(Compiler&) {}

}  // namespace veldrano::compiler
