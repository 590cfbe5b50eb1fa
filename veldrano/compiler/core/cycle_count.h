#pragma once
// The count of instruction cycles that the timed code, the motor's step and
// the interrupt service's walk share: an instruction, pseudo-instruction or
// selection from the instruction table, and a macro of the program head by
// the lines of its definition.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {

// The macros of the program head by name (upper case): the lines of each
// between its MACRO and ENDM lines.
using MacroDefinitions = std::map<std::string, std::vector<std::string>, std::less<>>;


// Whether a line using the macro `name` guards the line after it: the last
// instruction of the macro's lines (or of a macro it ends with) is a skip.
bool MacroEndsInSkip(const MacroDefinitions& macros, std::string_view name, CoreWidth core);

class CycleCounter {
 public:
  CycleCounter(CoreWidth core, SelectionWords selection, MacroDefinitions macros = {});

  // The cycles of a line of this first word that skips nothing and takes no
  // branch. A macro takes those of its definition's lines, each skip in it
  // with the line it guards (the longer way through); a word that is no
  // instruction, selection or known macro takes one.
  int Through(std::string_view mnemonic) const;
  // What a skip takes beyond its own cycle when it skips `skipped`: a cycle
  // for each word it passes over (two for a two-word 18-series instruction).
  int SkippedCycles(std::string_view skipped) const;
  // Whether the word is a macro whose definition leaves its lines: a jump,
  // call, branch, return or WHILE in it (or in a macro it uses), after a
  // label or not. Such a macro's time is its flow's, which a straight count of its
  // lines does not give.
  bool Leaves(std::string_view mnemonic) const;
  // Whether the word is an instruction, a selection or a known macro: one
  // whose cycles the counter gives.
  bool Counts(std::string_view word) const;
  CoreWidth Core() const { return core_; }

 private:
  const std::vector<std::string>* Definition(std::string_view mnemonic) const;
  // The instruction word of a definition's line, past a label before it
  // (`again: nop`, `again:nop`, `again nop`).
  std::string BodyWord(std::string_view line) const;
  int MacroCycles(const std::vector<std::string>& body, int depth) const;
  int LineCycles(std::string_view mnemonic, int depth) const;
  bool MacroLeaves(const std::vector<std::string>& body, int depth) const;

  CoreWidth core_;
  SelectionWords selection_;
  MacroDefinitions macros_;
  // Each definition's count and whether it leaves, by depth.
  mutable std::map<std::pair<const void*, int>, int> cycles_;
  mutable std::map<std::pair<const void*, int>, bool> leaves_;
};

}  // namespace veldrano::compiler
