#include "veldrano/compiler/postpass/skip_chain.h"

#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {
namespace {

bool IsSteppedOver(const std::string& t) { return t.empty() || t[0] == ';' || IsLabelToken(t); }

}  // namespace

bool IsSkipMnemonic(std::string_view token) {
  const std::optional<InstructionKind> kind = KindOf(token);
  return kind && GuardsNextLine(kind->flow);
}

bool IsLabelToken(std::string_view token) {
  if (token.empty()) return false;
  return token.back() == ':' || vb::UCase(token).rfind("LABEL", 0) == 0;
}

bool PrecededBySkip(const ProgramLines& lines, long p) {
  for (long k = p - 1; k >= 0 && k < static_cast<long>(lines.size()); --k) {
    const std::string t = FirstAsmToken(lines[static_cast<std::size_t>(k)]);
    if (IsSkipMnemonic(t)) return true;
    if (!IsSteppedOver(t)) return false;
  }
  return false;
}

std::vector<char> SkipsAbove(const ProgramLines& lines) {
  std::vector<char> above(lines.size(), 0);
  bool skip = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    above[k] = skip ? 1 : 0;
    const std::string t = FirstAsmToken(lines[k]);
    if (IsSkipMnemonic(t)) skip = true;
    else if (!IsSteppedOver(t)) skip = false;
  }
  return above;
}

long SkipChainTop(const ProgramLines& lines, long p) {
  long j = p - 1;
  while (j > 0 && PrecededBySkip(lines, j)) --j;
  return j < 0 ? 0 : j;
}

}  // namespace veldrano::compiler
