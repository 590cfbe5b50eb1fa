#include "veldrano/compiler/driver/statement_checks.h"

#include "veldrano/compiler/driver/compiler_state.h"

namespace veldrano::compiler {

// The per-statement checks come with their own change; until then every
// statement passes.
void CheckStatement(Compiler& c) { c.StatementErrorFlag = 0; }

}  // namespace veldrano::compiler
