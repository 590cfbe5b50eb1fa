#pragma once
// Timed code (carrier bursts, bit loops, pulses) counts the bank and page
// selections that the bank- and page-select passes will put into it, by the
// passes' own rules, so that its delays are worked out from the code as it
// will be assembled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/stretch_passes.h"

namespace veldrano::compiler {

struct Compiler;

// The cycles of the selections the passes insert above each line of a
// stretch that starts at a label; one entry per line. The stretch holds no
// BANKSEL or PAGESEL line of its own. The labels that the relative-jump pass
// adds are no lines of the stretch: what is inserted at them counts for the
// line after them.
std::vector<int> SelectionCyclesAbove(Compiler& c, const ProgramLines& stretch);

// The cycle count of the compiled device, with the program head's macros
// that statements use (the table reads) as the passes will write them.
CycleCounter CyclesOf(Compiler& c);
// The same with the macros that a written program defines.
CycleCounter CyclesOf(Compiler& c, const std::vector<std::string>& program);

// The cycles of one line that does not skip or branch, by that count: an
// instruction from the instruction table, a macro by its definition; one
// for a word it does not size.
int InstructionCycles(Compiler& c, std::string_view mnemonic);

// A stretch being written: its parts and its delays. A delay counts the
// selections inside it itself.
class TimedStretch {
 public:
  TimedStretch(Compiler& c, std::vector<int> selections);
  // The selection cycles that the passes put into `part`, as found the last
  // time the stretch was written (0 the first time).
  int Selections(int part) const { return selections_[static_cast<std::size_t>(part)]; }
  // The lines written from here on belong to `part`.
  void Part(int part);
  // A delay of `cycles` instruction cycles (none below 1); it ends with a
  // nop and a label.
  void Delay(int64_t cycles);
  // The selection cycles of each part in what was written.
  std::vector<int> Found() const;

 private:
  Compiler& c_;
  std::size_t first_;
  std::vector<int> selections_;
  std::vector<std::pair<std::size_t, int>> parts_;             // first line, part
  std::vector<std::pair<std::size_t, std::size_t>> delays_;   // [first, end)
};

// Writes a stretch of `parts` parts that starts with a label, and writes it
// again with the selections that the passes put into it.
void WriteTimedStretch(Compiler& c, int parts, const std::function<void(TimedStretch&)>& write);

}  // namespace veldrano::compiler
