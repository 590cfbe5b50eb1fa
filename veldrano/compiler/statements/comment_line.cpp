/*
 * Passes the current source line to the output as a comment, its first apostrophe changed in place
 * to a semicolon.
 */
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {

void EmitCommentLine(Compiler& c) {
  std::string& line = c.SourceLine(c.CurrentLine);
  const std::size_t quote = line.find('\'');
  if (quote != std::string::npos) line[quote] = ';';
  c.out.Line(line);
}

}  // namespace veldrano::compiler
