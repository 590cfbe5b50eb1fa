#pragma once
// A GET or PUT statement from its tokens, for the tests.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/peripherals/mssp.h"

namespace veldrano::compiler {

inline std::optional<GetPutStatement> GetPutOf(Compiler& c, const std::vector<std::string>& tokens) {
  auto token = [&](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  return ReadGetPut(token(0), SpelledOperand(c, token(1)), SpelledOperand(c, token(2)), token(3));
}

}  // namespace veldrano::compiler
