#include "veldrano/compiler/statements/function_macros.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

// The dispatcher reaches only END FUNCTION, which ends no block the
// program built; no look-up finds a function.
void EmitEndFunction(Compiler& c) { c.InFunctionBlock = false; }

uint8_t FindFunction(Compiler&, const std::string&) { return kNoFunction; }

}  // namespace veldrano::compiler
