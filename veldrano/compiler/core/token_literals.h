#pragma once
// The literals of a statement line, read once by the tokenizer: each token's
// form and value, kept beside LineTokens.
#include <cstdint>
#include <string>
#include <vector>

#include "veldrano/base/token_literal.h"

namespace veldrano::compiler {

// One entry per token of LineTokens.
using LineLiteralList = std::vector<TokenLiteral>;
void ReadLineLiterals(const std::vector<std::string>& tokens, LineLiteralList& literals);

}  // namespace veldrano::compiler
