#include "veldrano/compiler/expr/interrupt_hold.h"

#include <algorithm>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/timed_code.h"

namespace veldrano::compiler {

std::optional<InterruptHold> FindInterruptEnable(Compiler& c, const std::string& copy) {
  for (const char* name : {"GIE", "GIEH"}) {
    const std::optional<FoundRegister> gie = FindBitPlace(c, name);
    if (!gie || !RegisterMap::InRange(gie->Bank, gie->Address)) continue;
    const std::string& reg = c.model.device.RegisterMap(gie->Bank, gie->Address, 0).RegisterName;
    if (!reg.empty()) return InterruptHold{copy, reg, gie->Bit};
  }
  return std::nullopt;
}

std::optional<InterruptHold> PlanInterruptHold(Compiler& c, const std::string& copy) {
  const std::vector<std::string>& table = c.records.InterruptTable;
  const bool handlers = std::any_of(table.begin(), table.end(), [](const std::string& e) { return !e.empty(); });
  if (!c.model.AnyInterruptEnabled && !handlers) return std::nullopt;
  return FindInterruptEnable(c, copy);
}

void EmitHoldInterrupts(Compiler& c, const InterruptHold& hold) {
  const std::string gie = hold.reg + "," + std::to_string(hold.bit);
  const std::string again = "LABEL_" + std::to_string(c.records.LabelCounter++);
  EmitByteMove(c, hold.copy, hold.reg);
  c.out.Line(again);
  c.out.Line(AsmInstruction("bcf", gie));
  c.out.Line(AsmInstruction("btfsc", gie));
  c.out.Line(AsmInstruction("goto", again));
}

void EmitRestoreInterrupts(Compiler& c, const InterruptHold& hold) {
  c.out.Line(AsmInstruction("btfsc", hold.copy + "," + std::to_string(hold.bit)));
  c.out.Line(AsmInstruction("bsf", hold.reg + "," + std::to_string(hold.bit)));
}

int HoldCyclesAtEntry(Compiler& c, const InterruptHold& hold) {
  ProgramLines lines = {"LABEL_hold"};
  for (const std::string& line : LinesWrittenBy(c, [&] { EmitHoldInterrupts(c, hold); })) lines.push_back(line);
  int cycles = kHoldCycles;
  for (const int above : SelectionCyclesAbove(c, lines)) cycles += above;
  return cycles;
}

}  // namespace veldrano::compiler
