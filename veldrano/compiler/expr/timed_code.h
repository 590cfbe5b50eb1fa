#pragma once
// Timed code (carrier bursts, bit loops, pulses) counts the bank and page
// selections that the bank- and page-select passes will put into it, by the
// passes' own rules, so that its delays are worked out from the code as it
// will be assembled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/written_program.h"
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
// The same with the macros the reader of a written program found.
CycleCounter CyclesOf(Compiler& c, const WrittenProgram& program);

// The cycles of one line that does not skip or branch, by that count: an
// instruction from the instruction table, a macro by its definition; one
// for a word it does not size.
int InstructionCycles(Compiler& c, std::string_view mnemonic);

// Where the lines of a timed stretch go: into values that are measured, or
// into the program. One description of a stretch serves both.
class StretchSink {
 public:
  virtual ~StretchSink() = default;
  virtual void Line(const std::string& line) = 0;
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }
  // The lines from here on belong to `part`.
  virtual void Part(int part) = 0;
  // A delay of `cycles` instruction cycles (none below 1); it ends with a
  // nop and a label.
  virtual void Delay(int64_t cycles) = 0;
  // The number the next label takes, and on to the one after it.
  virtual int32_t LabelNumber() const = 0;
  virtual void NextLabel() = 0;
  // A loop's label of this number: its number is kept for the library.
  virtual void LoopLabelTaken() = 0;
};

// The selection cycles that the passes put into each of the `parts` parts
// of a stretch outside its delays, found from its lines as values. Each
// delay ends with a nop and a label whatever its length (the bank is
// unknown after them and no skip is seen above them), so the selections
// outside the delays do not depend on the delays' lengths: the stretch is
// measured once, with each delay stood in by its nop and label, and the
// delays worked out from that measure are what the written stretch keeps.
std::vector<int> StretchSelections(Compiler& c, int parts, const std::function<void(StretchSink&)>& describe);

// Writes the stretch into the program.
void WriteStretch(Compiler& c, const std::function<void(StretchSink&)>& describe);

}  // namespace veldrano::compiler
