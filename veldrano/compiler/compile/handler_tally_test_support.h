#pragma once
// Judging an interrupt handler on the simulator: the program runs step by
// step while a stimulus drives its models, and the tally counts the rises
// of the handler's flag, the entries of the handler, and the returns from
// the interrupt that leave the flag (or the bit the handler ends) raised.
#include <cstdint>
#include <functional>
#include <string>

#include "simulator.h"

namespace veldrano::compiler::testing {

// A bit of the simulated chip.
struct SimBit {
  uint32_t address = 0;
  int bit = 0;
  bool Of(const qorsim::Simulator& sim) const { return (sim.Read(address) >> bit) & 1; }
};

struct HandlerTally {
  int rises = 0;        // the flag went from 0 to 1
  int entries = 0;      // the handler's label was reached
  int leftRaised = 0;   // returns from the interrupt with `ended` still 1
};

// Steps for `cycles` and to the end of the interrupt then running; before each step `stimulus` gets the cycles run so far.
inline HandlerTally TallyHandler(qorsim::Simulator& sim, uint32_t handler, SimBit flag, SimBit ended,
                                 uint64_t cycles, const std::function<void(uint64_t)>& stimulus = {}) {
  HandlerTally t;
  // From outside an interrupt to outside one, so that every entry counted
  // has run its handler to the end.
  while (!sim.Stack().empty()) sim.Step();
  const uint64_t start = sim.Cycles();
  bool served = false;  // the handler ran in this interrupt
  while (sim.Cycles() - start < cycles || !sim.Stack().empty()) {
    const bool before = flag.Of(sim);
    if (stimulus) stimulus(sim.Cycles() - start);
    if (!before && flag.Of(sim)) ++t.rises;
    const bool raised = flag.Of(sim);
    const std::size_t depth = sim.Stack().size();
    sim.Step();
    if (!raised && flag.Of(sim)) ++t.rises;
    if (sim.Pc() == handler) {
      ++t.entries;
      served = true;
    }
    // The interrupt returns to the main program, whose loop calls nothing. A
    // flag that rose after the entry's test is served by the next entry.
    if (depth > 0 && sim.Stack().empty()) {
      if (served && ended.Of(sim)) ++t.leftRaised;
      served = false;
    }
  }
  return t;
}

// What is wrong with a tally: empty when the handler was entered `expected`
// times (-1: once for each rise of the flag, the last one maybe still
// pending, and at least two rises) and every return left the flag cleared.
inline std::string TallyFault(const HandlerTally& t, int expected) {
  std::string fault;
  const bool counted = expected < 0 ? t.rises >= 2 && t.entries >= t.rises - 1 && t.entries <= t.rises
                                    : t.entries == expected;
  if (!counted)
    fault = std::to_string(t.entries) + " entries for " + (expected < 0 ? std::to_string(t.rises) + " rises" : std::to_string(expected) + " events");
  if (t.leftRaised > 0) fault += (fault.empty() ? "" : "; ") + std::to_string(t.leftRaised) + " returns with the flag raised";
  return fault;
}

}  // namespace veldrano::compiler::testing
