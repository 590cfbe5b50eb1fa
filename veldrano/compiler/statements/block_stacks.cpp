#include "veldrano/compiler/statements/block_stacks.h"

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {

void PostStatementError(Compiler& c, const std::string& token, int text) {
  AddErrorOrDefect(c, token + LoadText(text));
}

}  // namespace veldrano::compiler
