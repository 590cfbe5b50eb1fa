#include "veldrano/compiler/core/cycle_count.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {
namespace {

// Macros that use macros nest no deeper than this; past it a line counts one.
constexpr int kDeepestMacro = 8;

}  // namespace

MacroDefinitions MacroDefinitionsIn(const std::vector<std::string>& lines) {
  return WrittenProgram(lines, CoreWidth::Bits14).Macros();
}

bool MacroEndsInSkip(const MacroDefinitions& macros, std::string_view name, CoreWidth core) {
  const MacroNameTest isMacro = [&macros](const std::string& word) { return macros.contains(word); };
  std::string word(name);
  for (int depth = 0; depth < kDeepestMacro; ++depth) {
    const auto it = macros.find(vb::UCase(TrimBlanks(word)));
    if (it == macros.end()) return false;
    std::string last;
    for (const std::string& line : it->second) {
      const std::string mnemonic = vb::UCase(AssembledStatement(line, core, isMacro).mnemonic);
      if (KindOf(core, mnemonic) || isMacro(mnemonic)) last = mnemonic;
    }
    if (const std::optional<InstructionKind> kind = KindOf(core, last)) return kind->flow == Flow::Skip;
    if (last.empty()) return false;
    word = last;
  }
  return false;
}

CycleCounter::CycleCounter(CoreWidth core, SelectionWords selection, MacroDefinitions macros)
    : core_(core), selection_(selection), macros_(std::move(macros)) {}

bool CycleCounter::Counts(std::string_view word) const {
  return Definition(word) != nullptr || InstructionCycles(core_, word, selection_).has_value() ||
         KindOf(core_, word).has_value();
}

std::string CycleCounter::BodyWord(std::string_view line) const {
  return AssembledStatement(line, core_, [this](const std::string& name) { return Definition(name) != nullptr; })
      .mnemonic;
}

const std::vector<std::string>* CycleCounter::Definition(std::string_view mnemonic) const {
  const auto it = macros_.find(vb::UCase(TrimBlanks(mnemonic)));
  return it == macros_.end() ? nullptr : &it->second;
}

int CycleCounter::Through(std::string_view mnemonic) const { return LineCycles(mnemonic, 0); }

int CycleCounter::LineCycles(std::string_view mnemonic, int depth) const {
  if (const std::vector<std::string>* body = Definition(mnemonic); body != nullptr && depth < kDeepestMacro)
    return MacroCycles(*body, depth + 1);
  return InstructionCycles(core_, mnemonic, selection_).value_or(1);
}

// A word of the definition that is no instruction, selection or macro is
// the assembler's (LOCAL, a conditional): it takes no cycle.
int CycleCounter::MacroCycles(const std::vector<std::string>& body, int depth) const {
  int cycles = 0;
  for (const std::string& line : body) {
    const std::string word = BodyWord(line);
    if (Definition(word) != nullptr || InstructionCycles(core_, word, selection_)) cycles += LineCycles(word, depth);
  }
  return cycles;
}

int CycleCounter::SkippedCycles(std::string_view skipped) const {
  if (const std::vector<std::string>* body = Definition(skipped); body != nullptr && !body->empty())
    return SkippedCycles(BodyWord(body->front()));
  return InstructionWords(core_, skipped, selection_).value_or(1);
}

bool CycleCounter::Leaves(std::string_view mnemonic) const {
  const std::vector<std::string>* body = Definition(mnemonic);
  return body != nullptr && MacroLeaves(*body, 1);
}

bool CycleCounter::MacroLeaves(const std::vector<std::string>& body, int depth) const {
  for (const std::string& line : body) {
    const std::string word = BodyWord(line);
    if (const std::vector<std::string>* inner = Definition(word); inner != nullptr) {
      if (depth >= kDeepestMacro || MacroLeaves(*inner, depth + 1)) return true;
      continue;
    }
    // The assembler's WHILE repeats its lines a number of times the count
    // does not follow.
    if (word == "WHILE") return true;
    const std::optional<InstructionKind> kind = KindOf(core_, word);
    if (kind && kind->flow != Flow::Next && kind->flow != Flow::Skip) return true;
  }
  return false;
}

}  // namespace veldrano::compiler
