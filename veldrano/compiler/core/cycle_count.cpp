#include "veldrano/compiler/core/cycle_count.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/assembled_statement.h"

namespace veldrano::compiler {
namespace {

// Macros that use macros nest no deeper than this; past it a line counts one.
constexpr int kDeepestMacro = 8;

// Counts stop here: far past any time a count is held against.
constexpr long long kCycleLimit = 1LL << 30;

}  // namespace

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
// Each definition is counted once at each depth, however often the
// macros that use it do.
int CycleCounter::MacroCycles(const std::vector<std::string>& body, int depth) const {
  const auto known = cycles_.find({&body, depth});
  if (known != cycles_.end()) return known->second;
  long long cycles = 0;
  for (const std::string& line : body) {
    const std::string word = BodyWord(line);
    if (Definition(word) != nullptr || InstructionCycles(core_, word, selection_))
      cycles = std::min(cycles + LineCycles(word, depth), kCycleLimit);
  }
  return cycles_[{&body, depth}] = static_cast<int>(cycles);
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
  const auto known = leaves_.find({&body, depth});
  if (known != leaves_.end()) return known->second;
  bool leaves = false;
  for (const std::string& line : body) {
    const std::string word = BodyWord(line);
    if (const std::vector<std::string>* inner = Definition(word); inner != nullptr) {
      leaves = depth >= kDeepestMacro || MacroLeaves(*inner, depth + 1);
      if (leaves) break;
      continue;
    }
    // The assembler's WHILE repeats its lines a number of times the count
    // does not follow.
    const std::optional<InstructionKind> kind = KindOf(core_, word);
    leaves = word == "WHILE" || (kind && kind->flow != Flow::Next && kind->flow != Flow::Skip);
    if (leaves) break;
  }
  return leaves_[{&body, depth}] = leaves;
}

}  // namespace veldrano::compiler
