#pragma once
// Cycle-exact busy waits: two nested countdown loops on WREG2 (outer) and
// WREG1 (inner) with a clrwdt in every pass, plus filler instructions. The
// cost model counts the bank selections of WREG1/WREG2 and the page
// selections of the jumps that the post-passes insert.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/project/device/delay_costs.h"

namespace veldrano::compiler {

struct Compiler;

using veldrano::DelayCosts;

// Counts of a delay: outer and inner loop counts (0 = no loops), the
// filler cycles after them, and whether the loops test the resync pin.
struct DelayPlan {
  int outer = 0;
  int inner = 0;
  int32_t filler = 0;
  bool pinTest = false;
};

// The costs of the compiled device, with or without the resync test.
DelayCosts DelayCostsOf(const Compiler& c, bool resync);
// The smallest request that gets loops.
int32_t SmallestLoopDelay(const DelayCosts& costs);
// Cycles of the two loops with outer count j and inner count n.
inline int64_t LoopCycles(const DelayCosts& costs, int j, int n) { return DelayLoopCycles(costs, j, n); }
// The counts for a request: filler only below SmallestLoopDelay, else the fit
// with the smallest filler, then the smallest outer count. nullopt when no
// loop pair fits, or when the resync test is asked for a filler-only delay.
std::optional<DelayPlan> PlanDelay(int32_t cycles, const DelayCosts& costs);
// A wait of `cycles` without the resync test fits the loops.
bool DelayFits(const Compiler& c, int32_t cycles);
// The plan of a delay its statement's or setting's check passed, or of one
// whose cycles always fit: no plan is a defect of the compiler, thrown as
// GeneratorDefect with the statement's keyword and text 35.
DelayPlan SureDelay(Compiler& c, const std::optional<DelayPlan>& plan);
// The same for a wait of `cycles` without the resync test.
DelayPlan SureDelay(Compiler& c, int32_t cycles);

// The MM53200 receive routine's pin test inside the loop passes.
struct DelayResync {
  bool& flag;            // DelayResyncFlag: set asks for the test; cleared once the loops are written
  int32_t routineLabel;  // Mm53200RoutineLabels(0): "LABEL_" and this number starts the routine
};

// Appends the planned wait, and "return" when withReturn is set. A loop
// delay takes the three label numbers from LabelCounter on. A plan with the
// pin test writes it with `resync`'s routine label and clears its flag.
void EmitDelay(Compiler& c, const DelayPlan& plan, bool withReturn);
void EmitDelay(Compiler& c, const DelayPlan& plan, bool withReturn, DelayResync resync);

}  // namespace veldrano::compiler
