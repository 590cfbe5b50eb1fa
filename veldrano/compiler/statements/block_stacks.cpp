#include "veldrano/compiler/statements/block_stacks.h"

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/text_table.h"

namespace veldrano::compiler {

void PostStatementError(Compiler& c, const std::string& token, int text) {
  c.MessageText = std::to_string(c.CurrentLine) + " - " + token + LoadText(text);
  AddError(c);
}

}  // namespace veldrano::compiler
