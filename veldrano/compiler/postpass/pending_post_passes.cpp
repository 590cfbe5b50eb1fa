// Stand-ins of the post-passes that are not written yet: nothing generated so
// far needs them, so they leave the text as it is.
#include "veldrano/compiler/postpass/post_passes.h"

namespace veldrano::compiler {

void ResolveRelativeJumps(Compiler&) {}
void ExpandArrayOperands(Compiler&) {}
void InsertBankSelects(Compiler&) {}
void InsertPageSelects(Compiler&) {}
void ExpandQor18PseudoOps(Compiler&) {}

}  // namespace veldrano::compiler
