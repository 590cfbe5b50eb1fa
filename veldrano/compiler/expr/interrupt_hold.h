#pragma once
// Timed code holds interrupts off for a slot, a frame or a period: it keeps
// a copy of the register that holds GIE, clears GIE until it reads clear (an
// interrupt taken while the clear runs returns with GIE set again), and sets
// GIE again afterwards only when the copy had it set. A flag raised during
// the hold is served after it. On the 18-series GIE is GIEH, which holds off
// both priorities.
#include <optional>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

struct InterruptHold {
  std::string copy;      // the byte that keeps the copy
  std::string reg;       // the register that holds GIE
  int bit = 0;           // GIE's bit in it
};

// Where GIE is; none on a device without it.
std::optional<InterruptHold> FindInterruptEnable(Compiler& c, const std::string& copy);

// A hold in `copy` for timed code: none when no interrupt can run beside the
// program (nothing enabled, no handler) or the device has no GIE.
std::optional<InterruptHold> PlanInterruptHold(Compiler& c, const std::string& copy);

// A hold in `copy` for a statement's moves of a resource that statements of
// two sides share (Compiler::sharedBySides); none otherwise.
std::optional<InterruptHold> PlanSidesHold(Compiler& c, const std::string& copy, int kind, int unit = 0);

// The copy and the clear: when GIE reads clear, 5 cycles and the selections.
// Its lines take a label of their own.
std::vector<std::string> HoldInterruptsLines(Compiler& c, const InterruptHold& hold);
void EmitHoldInterrupts(Compiler& c, const InterruptHold& hold);
// GIE set again when the copy had it: 2 cycles and the selections.
std::vector<std::string> RestoreInterruptsLines(const InterruptHold& hold);
void EmitRestoreInterrupts(Compiler& c, const InterruptHold& hold);

// The hold's cycles when GIE reads clear, without selections.
inline constexpr int kHoldCycles = 5;

// A count of the hold's lines one by one takes its jump back as run and its
// skip as not taken: one cycle more than the hold takes.
inline constexpr int kHoldCountedExtra = 1;

// The cycles of a hold at the head of code entered at a label, with the
// selections the passes put into it. Its lines are made to be counted, and
// take their label as when they are written.
int HoldCyclesAtEntry(Compiler& c, const InterruptHold& hold);

}  // namespace veldrano::compiler
