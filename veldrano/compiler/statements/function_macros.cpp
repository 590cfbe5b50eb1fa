#include "veldrano/compiler/statements/function_macros.h"

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

// The dispatcher reaches only END FUNCTION; no look-up finds a function.
void EmitEndFunction(Compiler& c) {
  c.out.Line("        ENDM");
  c.InFunctionBlock = false;
}

uint8_t FindFunction(Compiler&, const std::string&) { return kNoFunction; }

}  // namespace veldrano::compiler
