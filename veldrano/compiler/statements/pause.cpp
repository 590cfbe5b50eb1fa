// PAUSE: an inline wait of a number of microseconds, built by the delay
// generator without the return that closes its routines.
#include <limits>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The whole cycles of the time; a count beyond 32 bits is left for the
// delay generator to refuse, a frequency that is no number gives none.
int32_t PauseCycles(Compiler& c, std::string_view microseconds) {
  const std::optional<int64_t> hz = WholeHertz(c.model.OscillatorHz);
  if (!hz) return 0;
  const std::optional<CycleCount> cycles = MicrosecondsToCycles(microseconds, *hz);
  if (!cycles) return std::numeric_limits<int32_t>::max();
  const int64_t whole = cycles->Floor();
  if (whole > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return whole < 0 ? 0 : static_cast<int32_t>(whole);
}

bool Fits(Compiler& c, std::string_view microseconds, const DelayResync* resync) {
  const int32_t cycles = PauseCycles(c, microseconds);
  return cycles > 0 && PlanDelay(cycles, DelayCostsOf(c, resync && resync->flag));
}

// A wait shorter than one cycle or with no loop that fits, at the statement's line.
CompilerDiagnostic PauseImpossible(const Compiler& c) {
  return {c.CurrentLine, std::to_string(c.CurrentLine) + " " + LoadText(35)};
}

bool Emit(Compiler& c, std::string_view microseconds, const DelayResync* resync) {
  const int32_t cycles = PauseCycles(c, microseconds);
  if (!Fits(c, microseconds, resync)) {
    AddErrorOrDefect(c, PauseImpossible(c));
    return false;
  }
  const std::size_t before = c.io.asmText.Count();
  if (resync) EmitDelay(c, cycles, false, *resync);
  else EmitDelay(c, cycles, false);
  return c.io.asmText.Count() > before;
}

}  // namespace

void PostPauseImpossible(Compiler& c) { AddError(c, PauseImpossible(c)); }

bool PauseFits(Compiler& c, std::string_view microseconds) { return Fits(c, microseconds, nullptr); }

bool EmitPause(Compiler& c, std::string_view microseconds) { return Emit(c, microseconds, nullptr); }

bool EmitPause(Compiler& c, std::string_view microseconds, DelayResync resync) {
  return Emit(c, microseconds, &resync);
}

}  // namespace veldrano::compiler
