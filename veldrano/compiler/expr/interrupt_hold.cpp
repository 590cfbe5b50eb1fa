/*
 * Finds the bit that enables interrupts and writes the instructions that hold them off around
 * timed code. A Plan function decides whether a hold is needed and returns its copy byte, register
 * and bit. The same InterruptHold then goes to the hold lines before the timed code and to the
 * restore lines after it, because the restore tests the copy that the hold made.
 */
#include "veldrano/compiler/expr/interrupt_hold.h"

#include <algorithm>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/timed_code.h"

namespace veldrano::compiler {

std::optional<InterruptHold> FindInterruptEnable(Compiler& c, const std::string& copy) {
  for (const char* name : {"GIE", "GIEH"}) {
    const std::optional<FoundRegister> gie = FindBitPlace(c, name);
    // A place outside the register map, or one without a register name, passes the search on to
    // the next name.
    if (!gie || !RegisterMap::InRange(gie->Bank, gie->Address)) continue;
    const std::string& reg = c.model.device.RegisterMap(gie->Bank, gie->Address, 0).RegisterName;
    if (!reg.empty()) return InterruptHold{copy, reg, gie->Bit};
  }
  return std::nullopt;
}

std::optional<InterruptHold> PlanInterruptHold(Compiler& c, const std::string& copy) {
  const std::vector<std::string>& table = c.records.InterruptTable;
  // Empty entries in the table do not count as handlers.
  const bool handlers = std::any_of(table.begin(), table.end(), [](const std::string& e) { return !e.empty(); });
  if (!c.model.AnyInterruptEnabled && !handlers) return std::nullopt;
  return FindInterruptEnable(c, copy);
}

std::optional<InterruptHold> PlanSidesHold(Compiler& c, const std::string& copy, int kind, int unit) {
  if (!c.SharedBySides(kind, unit)) return std::nullopt;
  return PlanInterruptHold(c, copy);
}

std::vector<std::string> HoldInterruptsLines(Compiler& c, const InterruptHold& hold) {
  const std::string gie = hold.reg + "," + std::to_string(hold.bit);
  const std::string again = "LABEL_" + std::to_string(c.records.LabelCounter++);
  // The copy has to be taken before the clear, or it would lose whether GIE was set.
  std::vector<std::string> lines = ByteMoveLines(c, hold.copy, hold.reg);
  lines.insert(lines.end(),
               {again, AsmInstruction("bcf", gie), AsmInstruction("btfsc", gie), AsmInstruction("goto", again)});
  return lines;
}

void EmitHoldInterrupts(Compiler& c, const InterruptHold& hold) {
  for (const std::string& line : HoldInterruptsLines(c, hold)) c.out.Line(line);
}

std::vector<std::string> RestoreInterruptsLines(const InterruptHold& hold) {
  // btfsc skips the bsf when the copy's bit is clear, so interrupts that were off before the hold
  // stay off.
  return {AsmInstruction("btfsc", hold.copy + "," + std::to_string(hold.bit)),
          AsmInstruction("bsf", hold.reg + "," + std::to_string(hold.bit))};
}

void EmitRestoreInterrupts(Compiler& c, const InterruptHold& hold) {
  for (const std::string& line : RestoreInterruptsLines(hold)) c.out.Line(line);
}

int HoldCyclesAtEntry(Compiler& c, const InterruptHold& hold) {
  // The leading label makes the count treat the hold as code reached by a jump. The cycles found
  // above each line are then added to the fixed 5.
  ProgramLines lines = {"LABEL_hold"};
  for (const std::string& line : HoldInterruptsLines(c, hold)) lines.push_back(line);
  int cycles = kHoldCycles;
  for (const int above : SelectionCyclesAbove(c, lines)) cycles += above;
  return cycles;
}

}  // namespace veldrano::compiler
