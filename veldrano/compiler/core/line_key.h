#pragma once
// The key to the words of the line being compiled. The stages that read the
// line hold one: the statement check and the dispatcher's entries. An emitter
// holds none, so it can only take what the check read (Compiler::operands).
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;
class StatementCheck;
struct LineKeyForTests;

class LineKey {
  constexpr LineKey() = default;

  friend class StatementCheck;
  friend void CheckStatement(Compiler& c);
  friend void DispatchStatement(Compiler& c);
  friend struct LineKeyForTests;
};

}  // namespace veldrano::compiler
