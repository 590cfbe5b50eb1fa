#pragma once
// A compiler on a loaded device for the GET and PUT generator tests: what an
// emitter writes, and what a helper writes with the label counter kept.
#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/expr_test_support.h"

namespace veldrano::compiler::testing {

inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines from `first` up to and including `last`.
inline std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& first,
                                        const std::string& last) {
  auto from = std::find(lines.begin(), lines.end(), first);
  auto to = std::find(from, lines.end(), last);
  return std::vector<std::string>(from, to == lines.end() ? to : to + 1);
}

class EmitterProbe {
 public:
  using Lines = std::vector<std::string>;

  explicit EmitterProbe(const std::string& device) : x_(device) {}

  Compiler& c() { return x_.c(); }
  SspSettings& ssp() { return c().model.SSp; }
  const Lines& Diagnostics() const { return x_.Diagnostics(); }

  template <class Emit>
  Lines Run(Emit emit) {
    x_.ClearOutput();
    emit(c());
    return x_.Asm();
  }
  template <class Gen>
  Lines Expected(Gen gen) {
    const int32_t counter = c().records.LabelCounter;
    const Lines lines = Run(gen);
    c().records.LabelCounter = counter;
    x_.ClearOutput();
    return lines;
  }
  Lines Bit(BitOp op, const std::string& name) {
    return Expected([&](Compiler& k) { EmitBitOp(k, op, name); });
  }

 protected:
  ExprDevice x_;
};

}  // namespace veldrano::compiler::testing
