#pragma once
// Tests read the words of the line the way the check does.
#include <string>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

struct LineKeyForTests {
  static std::vector<std::string>& Words(Compiler& c) { return c.LineTokens(LineKey{}); }
  static LineKey Key() { return LineKey{}; }
};

}  // namespace veldrano::compiler
