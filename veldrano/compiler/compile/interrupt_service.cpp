#include "veldrano/compiler/compile/interrupt_service.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/checks/assembler_words.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/written_program_queries.h"

namespace veldrano::compiler {
namespace {

// From the interrupt's arrival to the vector's first instruction, at most.
constexpr int kHardwareEntryCycles = 4;

constexpr std::array kDirectives = {"ORG", "END", "EQU", "CBLOCK", "ENDC", "LIST", "RADIX", "ERRORLEVEL", "MACRO", "ENDM"};

// No run from a line reaches the routine's end.
constexpr long long kNoRun = -1;
// Sums past this stand for "longer than anything": nested loops multiply.
constexpr long long kLongest = 1LL << 50;

long long Plus(long long a, long long b) {
  if (a == kNoRun || b == kNoRun) return kNoRun;
  return std::min(kLongest, a + b);
}

long long Times(long long count, long long each) { return each > 0 && count > kLongest / each ? kLongest : count * each; }

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

template <std::size_t N>
bool In(const std::array<const char*, N>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A way on from a line: the line it goes to and what taking it costs over
// the line's own cycles.
struct Edge {
  std::size_t to;
  long long cost;
};

// A jump back to a label above it, or on its own line: a loop of the lines
// from the label to the jump.
struct Loop {
  std::size_t head;
  std::size_t jump;
  long long passes;  // at least 2: the pass that jumps back and the last
  long long taken;   // what the jump costs over its cycles when it goes back
};

// Where a loop's last pass leaves it and the longest way there, from the
// loop's head with all its passes: a line below the loop, or the end.
constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
using Exits = std::map<std::size_t, long long>;

void AddExit(Exits& exits, std::size_t to, long long cost) {
  auto [it, added] = exits.emplace(to, cost);
  if (!added) it->second = std::max(it->second, cost);
}

// A line that uses a macro whose body jumps, branches or returns: the
// longest ways through its expansion, from its first line, with their
// cycles: off its end, to each line of the program it jumps to out of the
// body (the jump's cycles in), and to a return.
struct MacroRun {
  long long fall = kNoRun;
  std::vector<Edge> out;
  long long ret = kNoRun;
  bool bounded = true;  // false for a loop inside the body, a call or a target not placed
};

// The longest pass as a longest path over the lines' flow: each line's
// longest run to the routine's end is found once, with every jump back
// closed; a loop's passes are counted once, at its head, from the longest
// way from its head to its jump. A loop's body is swept from its head
// forward, the loops inside it taken whole by where they leave, so each line
// is swept once, in its innermost loop.
class Walk {
 public:
  Walk(const WrittenProgram& program, const CycleCounter& count, const LoopPasses& passes)
      : program_(program), count_(count), passes_(passes), size_(program.Size()) {}

  long long Measure(std::size_t start) {
    Reach(start);
    FindLoops();
    return Longest(start);
  }

  std::set<std::size_t> reached;
  bool bounded = true;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Open: not yet asked; Below: its lines below being found; Running: its
  // own cycles being found; Done.
  enum class State : unsigned char { Open, Below, Running, Done };

  // Whether a line holds an instruction or a macro's call (after a label
  // or not): no comment, label alone, directive or macro definition.
  bool IsCode(std::size_t at) const {
    const std::string& mnemonic = program_.At(at).mnemonic;
    return !mnemonic.empty() && mnemonic[0] != '#' && !In(kDirectives, mnemonic);
  }

  std::size_t NextInstruction(std::size_t at) const {
    std::size_t next = at + 1;
    while (next < size_ && !IsCode(next)) ++next;
    return next;
  }

  Flow FlowAt(std::size_t at) const {
    if (!IsCode(at)) return Flow::Next;
    // A macro ending in a skip guards the line after it.
    if (program_.IsMacroCall(at)) return program_.FlowOf(at);
    const std::optional<InstructionKind> kind = KindOf(program_.At(at).mnemonic);
    return kind ? kind->flow : Flow::Next;
  }

  std::string Operand(std::size_t at) const {
    const AsmStatement& s = program_.At(at);
    return s.operands.empty() ? std::string() : s.operands.front();
  }

  // The line a jump, branch or call goes to; nullopt for an operand that
  // names no label.
  std::optional<std::size_t> TargetOf(std::size_t at) const { return program_.Label(Operand(at)); }

  // The run through the macro a line uses, when its body jumps, branches
  // or returns; nullptr for another line, and for a macro the reader does
  // not expand.
  const MacroRun* RunOf(std::size_t at) {
    if (!program_.IsMacroCall(at)) return nullptr;
    if (const auto known = runs_.find(at); known != runs_.end()) return known->second ? &*known->second : nullptr;
    std::optional<MacroRun>& run = runs_[at];
    const std::vector<ExpandedLine> body = program_.ExpandedFlow(at);
    const auto flowOf = [&](std::size_t k) -> std::optional<Flow> {
      if (body[k].invokes) return std::nullopt;
      const std::optional<InstructionKind> kind = KindOf(program_.Core(), body[k].s.mnemonic);
      return kind ? std::optional<Flow>(kind->flow) : std::nullopt;
    };
    bool leaves = false;
    for (std::size_t k = 0; k < body.size(); ++k) {
      const std::optional<Flow> flow = flowOf(k);
      leaves = leaves || flow == Flow::Jump || flow == Flow::Branch || flow == Flow::Return;
    }
    if (!leaves) return nullptr;
    run.emplace();
    // The body's lines in order, its jumps back inside it not taken: the
    // longest way to each line from the first.
    std::vector<long long> to(body.size() + 1, kNoRun);
    to[0] = 0;
    const auto nextInstruction = [&](std::size_t k) {
      std::size_t n = k + 1;
      while (n < body.size() && !flowOf(n)) ++n;
      return n;
    };
    const auto reach = [&](std::size_t k, long long cost) { to[k] = std::max(to[k], cost); };
    for (std::size_t k = 0; k < body.size(); ++k) {
      if (to[k] == kNoRun) continue;
      const std::optional<Flow> flow = flowOf(k);
      if (!flow) {
        reach(k + 1, to[k]);
        continue;
      }
      const long long through = Plus(to[k], count_.Through(body[k].s.mnemonic));
      const ExpandedLine& line = body[k];
      switch (*flow) {
        case Flow::Next:
          reach(k + 1, through);
          break;
        case Flow::Call:
          run->bounded = false;
          reach(k + 1, through);
          break;
        case Flow::Return:
          run->ret = std::max(run->ret, through);
          break;
        case Flow::Skip: {
          const std::size_t skipped = nextInstruction(k);
          reach(k + 1, through);
          if (skipped < body.size()) {
            reach(skipped + 1, Plus(through, count_.SkippedCycles(body[skipped].s.mnemonic)));
            break;
          }
          // The body's last skip passes over the program's line after the macro.
          const std::size_t next = NextInstruction(at);
          const int over = next < size_ ? count_.SkippedCycles(program_.At(next).mnemonic) : 1;
          AddOut(*run, next + 1, Plus(through, over));
          break;
        }
        case Flow::Jump:
        case Flow::Branch: {
          const long long taken = Plus(through, *flow == Flow::Branch ? 1 : 0);
          if (*flow == Flow::Branch) reach(k + 1, through);
          if (line.inBody && *line.inBody > k) reach(*line.inBody, taken);
          else if (line.outLine) AddOut(*run, *line.outLine, taken);
          // A loop inside the body, or a jump the reader cannot place.
          else run->bounded = false;
          break;
        }
      }
    }
    run->fall = to[body.size()];
    return &*run;
  }

  static void AddOut(MacroRun& run, std::size_t line, long long cost) {
    for (Edge& e : run.out)
      if (e.to == line) {
        e.cost = std::max(e.cost, cost);
        return;
      }
    run.out.push_back({line, cost});
  }

  // A jump or branch back: to a label above it or on its own line.
  bool GoesBack(std::size_t at) const {
    const Flow flow = FlowAt(at);
    if (flow != Flow::Jump && flow != Flow::Branch) return false;
    const std::optional<std::size_t> to = TargetOf(at);
    return to && *to <= at;
  }

  // The ways on from a line, its jumps back that close a loop closed (a
  // closed jump has no way on, a closed branch goes on below); a jump back
  // to lines that do not come back to it is a way on like any other.
  void EdgesOf(std::size_t at, std::vector<Edge>& out) {
    ForwardEdgesOf(at, out);
    if (const MacroRun* run = RunOf(at)) {
      for (const Edge& e : run->out)
        if (e.to <= at && !ClosesLoop(at, e.to)) out.push_back(e);
      return;
    }
    const Flow flow = FlowAt(at);
    if (flow != Flow::Jump && flow != Flow::Branch) return;
    const std::optional<std::size_t> to = TargetOf(at);
    if (to && *to <= at && !ClosesLoop(at, *to)) out.push_back({*to, flow == Flow::Branch ? 1 : 0});
  }

  // Whether the jump back from `at` to `to` closes a loop: the lines from
  // `to` run down to `at`. Every jump back of the program is decided at
  // once, the shortest first (see DecideLoops).
  bool ClosesLoop(std::size_t at, std::size_t to) {
    if (to > at) return false;
    if (to == at) return true;
    if (!loopsDecided_) DecideLoops();
    if (const auto known = closes_.find({at, to}); known != closes_.end()) return known->second;
    return closes_[{at, to}] = Decide(AddStretch(to, at));
  }

  // The lines from a label down to a jump back to it: the lines the ways
  // down from the label reach up to the jump, and where the ways leave
  // them below it.
  struct Stretch {
    std::size_t to;
    std::size_t at;
    bool reachesJump = false;
    std::vector<std::size_t> exits;  // the lines below `at` the ways go on to
  };

  std::size_t AddStretch(std::size_t to, std::size_t at) {
    stretches_.push_back({to, at, false, {}});
    return stretches_.size() - 1;
  }

  // Each jump back's stretch, the shorter ones first: a longer one that
  // reaches the label of a shorter one inside it takes that one's lines
  // whole, going on at its ways out, so each line is followed about once
  // however deep the loops nest.
  void DecideLoops() {
    loopsDecided_ = true;
    headStretches_.assign(size_ + 1, {});
    reachedBy_.assign(size_ + 1, kNone);
    leftBy_.assign(size_ + 1, kNone);
    std::set<std::pair<std::size_t, std::size_t>> jumps;
    for (std::size_t at = 0; at < size_; ++at) {
      if (const MacroRun* run = RunOf(at)) {
        for (const Edge& e : run->out)
          if (e.to < at) jumps.insert({e.to, at});
        continue;
      }
      const Flow flow = FlowAt(at);
      if (flow != Flow::Jump && flow != Flow::Branch) continue;
      if (const std::optional<std::size_t> to = TargetOf(at); to && *to < at) jumps.insert({*to, at});
    }
    std::vector<std::pair<std::size_t, std::size_t>> order(jumps.begin(), jumps.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
    for (const auto& [to, at] : order) closes_[{at, to}] = Decide(AddStretch(to, at));
  }

  // Follows the ways down from a stretch's label, taking the decided
  // stretches that start on a line reached whole.
  bool Decide(std::size_t id) {
    const std::size_t to = stretches_[id].to;
    const std::size_t at = stretches_[id].at;
    bool reaches = false;
    std::vector<std::size_t> exits;
    std::vector<std::size_t> todo;
    const auto reach = [&](std::size_t line) {
      line = std::min(line, size_);
      if (line > at) {
        if (leftBy_[line] != id) exits.push_back(line);
        leftBy_[line] = id;
      } else if (reachedBy_[line] != id) {
        reachedBy_[line] = id;
        todo.push_back(line);
      }
    };
    reach(to);
    std::vector<Edge> edges;
    while (!todo.empty()) {
      const std::size_t line = todo.back();
      todo.pop_back();
      if (line == at) reaches = true;
      // The longest decided stretch from this line inside this one.
      std::size_t inner = kNone;
      for (const std::size_t s : headStretches_[line])
        if (stretches_[s].at <= at && (inner == kNone || stretches_[s].at > stretches_[inner].at)) inner = s;
      if (inner != kNone) {
        if (stretches_[inner].at == at && stretches_[inner].reachesJump) reaches = true;
        for (const std::size_t out : stretches_[inner].exits) reach(out);
        continue;
      }
      ForwardEdgesOf(line, edges);
      for (const Edge& e : edges) reach(e.to);
    }
    Stretch& s = stretches_[id];
    s.reachesJump = reaches;
    s.exits = std::move(exits);
    headStretches_[to].push_back(id);
    return reaches;
  }

  // The ways on from a line down the program, every jump back closed.
  void ForwardEdgesOf(std::size_t at, std::vector<Edge>& out) {
    out.clear();
    if (const MacroRun* run = RunOf(at)) {
      if (run->fall != kNoRun) out.push_back({at + 1, run->fall});
      for (const Edge& e : run->out)
        if (e.to > at) out.push_back(e);
      if (run->ret != kNoRun) out.push_back({size_, run->ret});
      return;
    }
    const Flow flow = FlowAt(at);
    switch (flow) {
      case Flow::Next:
      case Flow::Call:
        out.push_back({at + 1, 0});
        return;
      case Flow::Return:
        return;
      case Flow::Skip: {
        const std::size_t skipped = NextInstruction(at);
        const int over = skipped < size_ ? count_.SkippedCycles(program_.At(skipped).mnemonic) : 1;
        // Past the skipped instruction, through the labels below it (a
        // loop's head among them).
        out.push_back({at + 1, 0});
        out.push_back({skipped + 1, over});
        return;
      }
      case Flow::Jump:
      case Flow::Branch: {
        const std::optional<std::size_t> to = TargetOf(at);
        // An entry of a jump table: the computed jump may run the next one.
        if (flow == Flow::Branch || !to || InJumpTable(at)) out.push_back({at + 1, 0});
        if (to && *to > at) out.push_back({*to, flow == Flow::Branch ? 1 : 0});
        return;
      }
    }
  }

  // Whether a line is an entry of a jump table: a jump among those right
  // below a write of PCL, no label between.
  bool InJumpTable(std::size_t at) {
    if (table_.empty()) {
      table_.assign(size_, 0);
      bool open = false;
      for (std::size_t k = 0; k < size_; ++k) {
        if (IsCodeLabel(program_.At(k))) open = false;
        if (!IsCode(k)) continue;
        const Flow flow = FlowAt(k);
        open = open && !program_.IsMacroCall(k) && (flow == Flow::Jump || flow == Flow::Branch);
        table_[k] = open;
        if (!open) open = WritesPcl(program_, k);
      }
    }
    return table_[at] != 0;
  }

  // The lines a run from `start` may reach, calls and the calls inside
  // macros followed; every jump back is taken.
  void Reach(std::size_t start) {
    std::vector<std::size_t> todo = {start};
    std::vector<Edge> edges;
    while (!todo.empty()) {
      const std::size_t at = todo.back();
      todo.pop_back();
      if (at >= size_ || !reached.insert(at).second) continue;
      for (const std::size_t called : program_.CallsInMacro(at)) todo.push_back(called);
      if (FlowAt(at) == Flow::Call)
        if (const std::optional<std::size_t> to = TargetOf(at)) todo.push_back(*to);
      if (GoesBack(at)) todo.push_back(*TargetOf(at));
      if (const MacroRun* run = RunOf(at))
        for (const Edge& e : run->out) todo.push_back(e.to);
      EdgesOf(at, edges);
      // A skip's run goes on at the instruction past the one it skips: the
      // lines between hold none.
      if (FlowAt(at) == Flow::Skip && !RunOf(at)) edges.back().to = NextInstruction(edges.back().to - 1);
      for (const Edge& e : edges) todo.push_back(e.to);
    }
  }

  // The loops of the reached lines, with their passes. A jump back by an
  // offset ($-n) is a loop whose passes are asked of its line; with no
  // label to go back to, it is taken as going on below. Loops must nest:
  // one that enters another's body but not its head, or a jump into a
  // loop's body from above its head, is a flow the walk cannot bound.
  void FindLoops() {
    for (const std::size_t at : reached) {
      if (!IsCode(at)) continue;
      // A macro's jump out of its body back to a label above: a loop that
      // the line closes, its pass through the body to the jump taken.
      if (const MacroRun* run = RunOf(at)) {
        for (const Edge& e : run->out) {
          if (!ClosesLoop(at, e.to)) continue;
          std::optional<int64_t> passes = 1;
          if (passes_) passes = passes_(at, FirstAsmToken(program_.Text(e.to)));
          if (!passes) bounded = false;
          loops_.push_back({e.to, at, std::max<long long>(2, passes.value_or(2)), e.cost});
        }
        continue;
      }
      const Flow flow = FlowAt(at);
      if (flow != Flow::Jump && flow != Flow::Branch) continue;
      const std::optional<std::size_t> to = TargetOf(at);
      const std::string operand = Trimmed(Operand(at));
      if (!to && !operand.starts_with("$-")) continue;
      if (to && !ClosesLoop(at, *to)) continue;
      std::optional<int64_t> passes = 1;
      if (passes_) passes = passes_(at, to ? FirstAsmToken(program_.Text(*to)) : operand);
      if (!passes) bounded = false;
      if (!to) continue;
      loops_.push_back({*to, at, std::max<long long>(2, passes.value_or(2)), flow == Flow::Branch ? 1 : 0});
    }
    // Outer loops first: by head, then the farther jump.
    std::sort(loops_.begin(), loops_.end(), [](const Loop& a, const Loop& b) {
      return a.head != b.head ? a.head < b.head : a.jump > b.jump;
    });
    innermost_.assign(size_, kNone);
    parent_.assign(loops_.size(), kNone);
    std::vector<std::size_t> open;  // the loops around the line, innermost last
    std::size_t next = 0;
    for (std::size_t at = 0; at < size_; ++at) {
      while (!open.empty() && loops_[open.back()].jump < at) open.pop_back();
      for (; next < loops_.size() && loops_[next].head == at; ++next) {
        if (!open.empty()) {
          if (loops_[next].jump > loops_[open.back()].jump) bounded = false;
          parent_[next] = open.back();
        }
        headLoops_[at].push_back(next);
        open.push_back(next);
      }
      if (!open.empty()) innermost_[at] = open.back();
    }
    // A way into a loop's body from outside it, other than at its head.
    std::vector<Edge> edges;
    for (const std::size_t at : reached) {
      EdgesOf(at, edges);
      for (const Edge& e : edges)
        if (e.to < size_ && EntersBody(at, e.to)) bounded = false;
    }
  }

  // Whether a way from `from` to `to` enters a loop whose body holds `to`,
  // past its head, from outside it.
  bool EntersBody(std::size_t from, std::size_t to) const {
    for (std::size_t loop = innermost_[to]; loop != kNone; loop = parent_[loop]) {
      const Loop& l = loops_[loop];
      if (from >= l.head && from <= l.jump) return false;
      if (to > l.head) return true;
    }
    return false;
  }

  // A line's own cycles: its instruction's (a macro's by its definition),
  // and with `calls` the routines it calls, each to its return.
  long long Own(std::size_t at, bool calls = true) {
    if (!IsCode(at)) return 0;
    const std::string& mnemonic = program_.At(at).mnemonic;
    // A macro whose body jumps out or returns runs as its expansion's flow
    // says, its cycles on the ways on from the line. Any other macro that
    // jumps or calls runs code whose passes the walk cannot see; a word that
    // is no instruction, known macro or directive (a macro whose definition
    // was not read) runs code the walk does not know.
    const MacroRun* run = RunOf(at);
    if (run ? !run->bounded : count_.Leaves(mnemonic) || (!count_.Counts(mnemonic) && !IsAssemblerWord(mnemonic)))
      bounded = false;
    long long own = run ? 0 : count_.Through(mnemonic);
    if (!calls) return own;
    for (const std::size_t called : program_.CallsInMacro(at)) own = Plus(own, std::max(0LL, Longest(called)));
    if (FlowAt(at) == Flow::Call)
      if (const std::optional<std::size_t> to = TargetOf(at)) own = Plus(own, std::max(0LL, Longest(*to)));
    return own;
  }

  // The longest run from a line to the routine's end (its first return),
  // every jump back closed, each loop's passes counted at its head: the
  // lines below it first, on a stack of their own, then its own cycles, the
  // routines it calls and its loops' passes. A call back into a run being
  // found counts nothing of that run.
  long long Longest(std::size_t at) {
    if (at >= size_) return 0;
    if (state_.empty()) {
      state_.assign(size_, State::Open);
      longest_.assign(size_, kNoRun);
    }
    if (state_[at] == State::Done || state_[at] == State::Running) return std::max(0LL, longest_[at]);
    if (state_[at] == State::Below) return 0;
    std::vector<std::size_t> stack = {at};
    std::vector<Edge> edges;
    while (!stack.empty()) {
      const std::size_t line = stack.back();
      if (state_[line] == State::Open) {
        state_[line] = State::Below;
        EdgesOf(line, edges);
        for (const Edge& e : edges)
          if (e.to < size_ && state_[e.to] == State::Open) stack.push_back(e.to);
        continue;
      }
      stack.pop_back();
      if (state_[line] != State::Below) continue;
      long long best = kNoRun;
      EdgesOf(line, edges);
      for (const Edge& e : edges) {
        // A way back to a line whose run is being found goes round a cycle
        // that is no loop the walk counts.
        if (e.to < size_ && state_[e.to] == State::Below) bounded = false;
        const long long after = e.to >= size_ ? 0 : state_[e.to] == State::Below ? 0 : longest_[e.to];
        best = std::max(best, Plus(e.cost, after));
      }
      if (FlowAt(line) == Flow::Return) best = 0;
      // A call back into this line, from a routine it calls, counts the
      // routines nothing.
      state_[line] = State::Running;
      longest_[line] = Plus(Own(line, false), best);
      long long run = Plus(Own(line), best);
      if (const auto heads = headLoops_.find(line); heads != headLoops_.end())
        for (const std::size_t loop : heads->second) run = Plus(run, Passes(loop));
      longest_[line] = run;
      state_[line] = State::Done;
    }
    return std::max(0LL, longest_[at]);
  }

  // The cycles a loop's passes add to its last: each pass but the last
  // runs its body from its head to its jump and goes back.
  long long Passes(std::size_t loop) {
    const Loop& l = loops_[loop];
    const long long body = Sweep(loop).body;
    if (body == kNoRun) return 0;
    return Times(l.passes - 1, Plus(body, l.taken));
  }

  struct Swept {
    long long body = kNoRun;  // the longest way from the head through the jump
    Exits exits;              // the last pass's ways out, with all the passes before it
  };

  // The longest ways from a loop's head, by a sweep down its lines: to its
  // jump (a pass), and out of it (the last pass, the passes before it
  // added). A loop inside it is taken whole from its head to where it
  // leaves.
  const Swept& Sweep(std::size_t loop) {
    if (const auto known = swept_.find(loop); known != swept_.end()) return known->second;
    const Loop& l = loops_[loop];
    Swept swept;
    std::map<std::size_t, long long> in = {{l.head, 0}};  // the longest way to each line from the head
    std::vector<Edge> edges;
    // A way back inside the body that closes no loop of its own goes round
    // a cycle the walk does not count.
    const auto reach = [&](std::size_t from, std::size_t to, long long cost) {
      if (cost == kNoRun) return;
      if (to != kEnd && to > l.head && to <= l.jump) {
        if (to <= from) {
          bounded = false;
          return;
        }
        auto [it, added] = in.emplace(to, cost);
        if (!added) it->second = std::max(it->second, cost);
      } else {
        AddExit(swept.exits, to, cost);
      }
    };
    while (!in.empty()) {
      const auto first = in.begin();
      const std::size_t at = first->first;
      const long long before = first->second;
      in.erase(first);
      // The loop inside this one that starts here, whole: at this loop's own
      // head, the next of its loops.
      const std::size_t inner = InnerAt(loop, at);
      if (inner != kNone) {
        for (const auto& [to, cost] : Sweep(inner).exits) reach(at, to, Plus(before, cost));
        continue;
      }
      const long long through = Plus(before, Own(at));
      if (at == l.jump) swept.body = std::max(swept.body, through);
      if (FlowAt(at) == Flow::Return) {
        AddExit(swept.exits, kEnd, through);
        continue;
      }
      EdgesOf(at, edges);
      for (const Edge& e : edges) reach(at, e.to >= size_ ? kEnd : e.to, Plus(through, e.cost));
    }
    const long long passes = swept.body == kNoRun ? 0 : Times(l.passes - 1, Plus(swept.body, l.taken));
    for (auto& [to, cost] : swept.exits) cost = Plus(cost, passes);
    return swept_.emplace(loop, std::move(swept)).first->second;
  }

  // The loop inside `loop` whose head is `at` and that is taken whole in its
  // sweep: the outermost one of that head inside it.
  std::size_t InnerAt(std::size_t loop, std::size_t at) const {
    const auto heads = headLoops_.find(at);
    if (heads == headLoops_.end()) return kNone;
    for (const std::size_t id : heads->second)
      if (id != loop && loops_[id].jump <= loops_[loop].jump && (at != loops_[loop].head || id > loop)) return id;
    return kNone;
  }

  const WrittenProgram& program_;
  const CycleCounter& count_;
  const LoopPasses& passes_;
  const std::size_t size_;
  std::vector<Loop> loops_;
  std::map<std::size_t, std::vector<std::size_t>> headLoops_;  // a head's loops, outer first
  std::vector<std::size_t> innermost_;                         // each line's innermost loop
  std::vector<std::size_t> parent_;                            // the loop around each loop
  std::vector<State> state_;
  std::vector<long long> longest_;
  std::map<std::size_t, Swept> swept_;
  std::map<std::size_t, std::optional<MacroRun>> runs_;  // each macro line's run; none for a straight one
  std::vector<char> table_;                              // the entries of jump tables, by line
  std::map<std::pair<std::size_t, std::size_t>, bool> closes_;  // whether a jump back closes a loop
  bool loopsDecided_ = false;
  std::vector<Stretch> stretches_;
  std::vector<std::vector<std::size_t>> headStretches_;  // the decided stretches from each line
  std::vector<std::size_t> reachedBy_;                   // the stretch that last reached each line
  std::vector<std::size_t> leftBy_;                      // the stretch that last left to each line
};

}  // namespace

InterruptService LongestInterruptService(const std::vector<std::string>& lines, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes) {
  WrittenProgramInputs inputs;
  inputs.core = count.Core();
  return LongestInterruptService(*ReadWrittenProgram(lines, std::move(inputs)), marker, count, passes);
}

InterruptService LongestInterruptService(const WrittenProgram& program, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes) {
  InterruptService service;
  const std::vector<std::string>& lines = program.Lines();
  const auto start = std::find(lines.begin(), lines.end(), marker);
  if (start == lines.end()) return service;
  Walk walk(program, count, passes);
  const long long longest =
      kHardwareEntryCycles + std::max(0LL, walk.Measure(static_cast<std::size_t>(start - lines.begin()) + 1));
  service.cycles = static_cast<int>(std::min<long long>(longest, std::numeric_limits<int>::max()));
  service.bounded = walk.bounded;
  service.reached = std::move(walk.reached);
  return service;
}

}  // namespace veldrano::compiler
