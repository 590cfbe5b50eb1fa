#pragma once
// The time an interrupt holds the program up, read from the finished
// program: from the vector through the saves, the handlers it calls and the
// restores to its retfie.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {

struct InterruptService {
  int cycles = 0;                 // the longest pass, with the hardware's entry
  bool bounded = true;            // false when a pass may run a loop of unknown count
  std::set<std::size_t> reached;  // the lines a pass may run
};

// How many passes, at most, the loop that the jump on line `jump` closes
// back to `label` makes from its label, the last one out of it; nullopt
// when that is not known.
using LoopPasses = std::function<std::optional<int64_t>(std::size_t jump, std::string_view label)>;

// The longest pass through the routine that starts below `marker`, found
// as a longest path over its lines' flow in time and memory linear in the
// program. A jump back whose label's lines run down to it (a loop) counts
// its body as many times as `passes` says (twice without it: the pass that
// jumps back and the last), the loops inside it in each of its passes; a
// jump back to lines that do not come back to it is followed like a jump
// down. A macro of the program whose body jumps out of it or returns runs
// as its expansion's flow goes, with the cycles up to each way out. A loop
// of unknown count, loops that do not nest, a jump into a loop's body past
// its label, a cycle that is no such loop, a loop or a call inside a
// macro's body, or a word `count` cannot count (a macro whose definition
// was not read) leave the pass unbounded. `count` gives a line's cycles (a
// macro's by its definition) and what a skip takes for the instruction it
// skips.
InterruptService LongestInterruptService(const WrittenProgram& program, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes = {});
InterruptService LongestInterruptService(const std::vector<std::string>& lines, std::string_view marker,
                                         const CycleCounter& count, const LoopPasses& passes = {});

}  // namespace veldrano::compiler
