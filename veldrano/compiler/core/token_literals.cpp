/*
 * Keeps the literals of an earlier line where the token at the same index is unchanged and reads
 * the others again.
 */
#include "veldrano/compiler/core/token_literals.h"

namespace veldrano::compiler {

void ReadLineLiterals(const std::vector<std::string>& tokens, LineLiteralList& literals) {
  literals.resize(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (literals[i].token != tokens[i])
      literals[i] = ReadLiteral(tokens[i]);
}

}  // namespace veldrano::compiler
