// PAUSE: an inline wait of a number of microseconds, planned before a line is
// written and built by the delay generator without the return that closes
// its routines.
#include <limits>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/statements/timing_statements.h"

namespace veldrano::compiler {
namespace {

// The whole cycles of the time; a count beyond 32 bits is left for the
// delay plan to refuse, a frequency that is no number gives none.
int32_t PauseCycles(Compiler& c, std::string_view microseconds) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return 0;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(microseconds, *hz);
  if (!cycles) return std::numeric_limits<int32_t>::max();
  const int64_t whole = cycles->Floor();
  if (whole > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return whole < 0 ? 0 : static_cast<int32_t>(whole);
}

}  // namespace

std::optional<DelayPlan> PlanPause(Compiler& c, std::string_view microseconds, bool resync) {
  const int32_t cycles = PauseCycles(c, microseconds);
  if (cycles <= 0) return std::nullopt;
  return PlanDelay(cycles, DelayCostsOf(c, resync));
}

bool PauseFits(Compiler& c, std::string_view microseconds) { return PlanPause(c, microseconds).has_value(); }

void EmitPause(Compiler& c, const DelayPlan& plan) { EmitDelay(c, plan, false); }

void EmitPause(Compiler& c, const DelayPlan& plan, DelayResync resync) { EmitDelay(c, plan, false, resync); }

}  // namespace veldrano::compiler
