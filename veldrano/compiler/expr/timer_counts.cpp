/*
 * Turns a time into whole timer-0 ticks, with the timer running at a quarter of the oscillator
 * frequency divided by the prescaler factor.
 */
#include "veldrano/compiler/expr/timer_counts.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

double MicrosecondsToTimerCounts(double& microseconds, const std::string& oscillatorHz, int16_t prescalerFactor) {
  microseconds = microseconds / 1000000.0;
  const std::optional<int32_t> hz = vb::CLng(oscillatorHz);
  if (!hz) throw StatementFailure("oscillator frequency is no number: " + oscillatorHz);
  if (*hz == 0 || prescalerFactor == 0) throw StatementFailure("timer counts with a zero frequency or prescaler");
  const double f = *hz;
  // At 4000000 Hz and a factor of 256 there are 3906.25 ticks a second, so one second gives 3906.
  return vb::Int(microseconds / (1.0 / ((f / 4.0) / prescalerFactor)));
}

}  // namespace veldrano::compiler
