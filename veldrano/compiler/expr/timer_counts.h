#pragma once
// Timer-0 ticks in a time, for SLEEP.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

// The whole timer-0 ticks in `microseconds` at the oscillator frequency
// `oscillatorHz` (a number text) with the prescaler factor (1 when the
// prescaler belongs to the watchdog, else 2 to 256). `microseconds` is left
// holding seconds. Throws StatementFailure for a frequency that is no
// 32-bit number, a zero frequency or a zero factor.
double MicrosecondsToTimerCounts(double& microseconds, const std::string& oscillatorHz, int16_t prescalerFactor);

}  // namespace veldrano::compiler
