#include "veldrano/compiler/compile/interrupt_service.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {
namespace {

// From the interrupt's arrival to the vector's first instruction, at most.
constexpr int kHardwareEntryCycles = 4;

constexpr std::array kDirectives = {"ORG", "END", "EQU", "CBLOCK", "ENDC", "LIST", "RADIX", "ERRORLEVEL", "MACRO", "ENDM"};

// The text without the blanks and tabs around it.
std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

template <std::size_t N>
bool In(const std::array<const char*, N>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The jumps back that a run may not take: the loops it is leaving, each
// after its last pass.
using Closed = std::set<std::size_t>;

class Walk {
 public:
  // No run from the line reaches the stop.
  static constexpr long long kNoRun = -1;
  // The stop of a whole pass: the first return or retfie.
  static constexpr std::size_t kToReturn = static_cast<std::size_t>(-1);

  Walk(const WrittenProgram& program, const CycleCounter& count, const LoopPasses& passes)
      : program_(program), lines_(program.Lines()), count_(count), passes_(passes) {}

  // The longest run from line `at` that reaches `stop` and runs it, or to
  // the first return or retfie, taking none of the jumps in `closed`.
  long long From(std::size_t at, std::size_t stop = kToReturn, const Closed& closed = {}) {
    if (at >= lines_.size()) return stop == kToReturn ? 0 : kNoRun;
    const auto key = std::make_tuple(at, stop, closed);
    if (const auto known = longest_.find(key); known != longest_.end()) return known->second.value_or(0);
    longest_[key] = std::nullopt;  // a call back into a run being measured counts nothing
    const long long cycles = Measure(at, stop, closed);
    longest_[key] = cycles;
    return cycles;
  }

  std::set<std::size_t> reached;
  bool bounded = true;

 private:
  static long long Then(long long before, long long after) { return after == kNoRun ? kNoRun : before + after; }

  std::optional<std::size_t> Label(const std::string& operand) const { return program_.Label(operand); }

  // Whether a line holds an instruction or a macro's call (after a label
  // or not): no comment, label alone, directive or macro definition.
  bool IsCode(std::size_t at) const {
    const std::string& mnemonic = program_.At(at).mnemonic;
    return !mnemonic.empty() && mnemonic[0] != '#' && !In(kDirectives, mnemonic);
  }

  // The next instruction below `at`.
  std::size_t NextInstruction(std::size_t at) const {
    std::size_t next = at + 1;
    while (next < lines_.size() && !IsCode(next)) ++next;
    return next;
  }

  // A jump taken from `at` to `operand`: on to a line below, or back into a
  // loop. A loop's first pass is the run that reached the jump; its further
  // passes but the last are its body from the label to the jump; the last
  // runs from the label with the jump closed, out of the loop by its skip,
  // a jump on or a return. A target not found goes on below; one back by an
  // offset ($-n) is a loop whose passes are asked of its line. While a
  // loop's body is measured (to `stop`), a way out of it to an enclosing
  // loop does not come back. `taken` is what a branch costs over its
  // cycles when it jumps.
  long long Jump(std::size_t at, const std::string& operand, std::size_t stop, const Closed& closed, int taken) {
    const std::optional<std::size_t> to = Label(operand);
    if (to && *to > at) return From(*to, stop, closed);
    const bool backByOffset = !to && Trimmed(operand).starts_with("$-");
    if (!to && !backByOffset) return From(at + 1, stop, closed);
    const std::optional<int64_t> passes =
        passes_ ? passes_(at, to ? FirstAsmToken(lines_[*to]) : Trimmed(operand)) : 1;
    if (!passes) bounded = false;
    if (!to) return From(at + 1, stop, closed);
    if (stop != kToReturn && *to < loopStarts_[stop]) return kNoRun;
    // The loops inside this one run afresh in each of its passes.
    Closed outside;
    for (const std::size_t jump : closed)
      if (jump < *to || jump > at) outside.insert(jump);
    loopStarts_[at] = *to;
    long long more = 0;
    if (passes && *passes > 2) more = (*passes - 2) * (std::max(0LL, From(*to, at, outside)) + taken);
    outside.insert(at);
    return Then(more, From(*to, stop, outside));
  }

  // Plain instructions are summed in a loop; a jump, call, skip or branch
  // measures the ways on from it.
  long long Measure(std::size_t at, std::size_t stop, const Closed& closed) {
    long long sum = 0;
    for (; at < lines_.size(); ++at) {
      reached.insert(at);
      if (!IsCode(at)) continue;
      const AsmStatement& statement = program_.At(at);
      const std::string& mnemonic = statement.mnemonic;
      // A macro that jumps or calls runs code whose passes the walk cannot see.
      if (count_.Leaves(mnemonic)) bounded = false;
      // The routines the macro's calls run are reached, and take their time.
      for (const std::size_t called : program_.CallsInMacro(at)) sum += std::max(0LL, From(called));
      const std::string operand = statement.operands.empty() ? std::string() : statement.operands.front();
      const std::optional<InstructionKind> kind = KindOf(mnemonic);
      const Flow flow = kind ? kind->flow : Flow::Next;
      // A closed jump is not taken: a branch goes on below, a jump has no way on.
      if (closed.count(at) && (flow == Flow::Jump || flow == Flow::Branch)) {
        if (flow == Flow::Jump) return kNoRun;
        sum += count_.Through(mnemonic);
        if (at == stop) return sum;
        continue;
      }
      sum += count_.Through(mnemonic);
      if (at == stop) return sum;
      switch (flow) {
        case Flow::Next:
          continue;
        case Flow::Return:
          return stop == kToReturn ? sum : kNoRun;
        case Flow::Jump:
          return Then(sum, Jump(at, operand, stop, closed, 0));
        case Flow::Call: {
          const std::optional<std::size_t> to = Label(operand);
          return Then(sum + (to ? From(*to) : 0), From(at + 1, stop, closed));
        }
        case Flow::Skip: {
          const std::size_t skipped = NextInstruction(at);
          const int over = skipped < lines_.size() ? count_.SkippedCycles(program_.At(skipped).mnemonic) : 1;
          return Then(sum, std::max(From(at + 1, stop, closed),
                                    Then(over, From(NextInstruction(skipped), stop, closed))));
        }
        case Flow::Branch:
          return Then(sum, std::max(From(at + 1, stop, closed), Then(1, Jump(at, operand, stop, closed, 1))));
      }
    }
    return stop == kToReturn ? sum : kNoRun;
  }

  const WrittenProgram& program_;
  const std::vector<std::string>& lines_;
  const CycleCounter& count_;
  const LoopPasses& passes_;
  std::map<std::size_t, std::size_t> loopStarts_;  // a jump back's line: the line it goes back to
  std::map<std::tuple<std::size_t, std::size_t, Closed>, std::optional<long long>> longest_;
};

}  // namespace

InterruptService LongestInterruptService(const std::vector<std::string>& lines, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes) {
  return LongestInterruptService(WrittenProgram(lines, count.Core()), marker, count, passes);
}

InterruptService LongestInterruptService(const WrittenProgram& program, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes) {
  InterruptService service;
  const std::vector<std::string>& lines = program.Lines();
  const auto start = std::find(lines.begin(), lines.end(), marker);
  if (start == lines.end()) return service;
  Walk walk(program, count, passes);
  const long long longest = kHardwareEntryCycles + walk.From(static_cast<std::size_t>(start - lines.begin()) + 1);
  service.cycles = static_cast<int>(std::min<long long>(longest, std::numeric_limits<int>::max()));
  service.bounded = walk.bounded;
  service.reached = std::move(walk.reached);
  return service;
}

}  // namespace veldrano::compiler
