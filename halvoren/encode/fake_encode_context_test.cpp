/*
 * Runs encoders in memory and records what they do. Assemble finds a statement's row in the
 * selected core's tables and calls its encoder, which calls back into Evaluate, Report and
 * EmitWord. The relocation kind and the recorded flag are shared state: evaluation leaves them
 * behind, and EmitWord stores them with the next word. A core must be set first, or Assemble
 * returns false.
 */
#include "halvoren/encode/fake_encode_context_test.h"

#include <algorithm>
#include <cstdlib>

namespace halvoren::encode::test {

void FakeEncodeContext::Set(Core selected, int32_t maxProg, int32_t maxF, int nBanks) {
  core = selected;
  maxProgram = maxProg;
  maxFile = maxF;
  banks = nBanks;
}

std::vector<int32_t> FakeEncodeContext::Words() const {
  std::vector<int32_t> out;
  for (const EmittedWord& w : emitted) out.push_back(w.value);
  return out;
}

std::vector<int> FakeEncodeContext::Numbers() const {
  std::vector<int> out;
  for (const Diagnostic& d : reports) out.push_back(d.number);
  return out;
}

bool FakeEncodeContext::Reported(int number) const {
  return std::any_of(reports.begin(), reports.end(), [&](const Diagnostic& d) { return d.number == number; });
}

std::string FakeEncodeContext::DetailOf(int number) const {
  for (const Diagnostic& d : reports)
    if (d.number == number) return d.detail;
  return "<none>";
}

// Empties the records only. Device facts, symbols, the location and the pending relocation state
// carry over to the next statement.
void FakeEncodeContext::Clear() {
  emitted.clear();
  reports.clear();
  evaluations.clear();
  ramChecks.clear();
  romChecks.clear();
}

bool FakeEncodeContext::Assemble(std::string_view mnemonic, std::string_view operands) {
  const auto tables = SelectCoreTables(core);
  if (!tables) return false;
  if (int i = FindInstruction(*tables, mnemonic, extended)) {
    EncodeInstruction(*this, tables->instructions[i - 1], operands);
    return true;
  }
  if (int i = FindSpecialMnemonic(*tables, mnemonic)) {
    EmitSpecialMnemonic(*this, tables->specials[i - 1], operands);
    return true;
  }
  return false;
}

int32_t FakeEncodeContext::Evaluate(std::string_view text, bool allowRelocation) {
  evaluations.push_back({std::string(text), relocKind_, allowRelocation, sectionNameMode_});
  // Reset on each evaluation, so an earlier relocatable operand does not mark a word built from a
  // later absolute one.
  relocRecorded_ = false;
  const std::string t(text);
  if (t.empty()) return 0;
  if (auto it = symbols.find(t); it != symbols.end()) return it->second;
  if (std::find(relocatable.begin(), relocatable.end(), t) != relocatable.end()) {
    if (allowRelocation) relocRecorded_ = true;
    return 0;
  }
  char* end = nullptr;
  // Base 0 reads "0x10" as 16 and "010" as 8, whatever radix is set. Text left over after the
  // number, as in "12x", counts as a failure.
  const long long v = std::strtoll(t.c_str(), &end, 0);
  if (end == t.c_str() || *end != '\0') {
    Report(900, t);  // the fake's "cannot evaluate"
    return 0;
  }
  return static_cast<int32_t>(v);
}

void FakeEncodeContext::EmitWord(int32_t value) {
  emitted.push_back({value, relocKind_, relocRecorded_});
  location += 2;
}

}  // namespace halvoren::encode::test
