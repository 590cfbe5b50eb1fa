#pragma once
// The timing statements: PAUSE (an inline cycle-counted wait), SLEEP (a wait
// on timer 0), SOUND (a tone on a pin) and the periodic interrupt of timer 0
// (ON TIMER, TIMER ON, TIMER OFF). Times are turned into cycles exactly
// (expr/cycle_time.h); the plans are computed apart from the lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/expr/delay_generator.h"

namespace veldrano::compiler {

struct Compiler;

// The plan of an inline wait of `microseconds` (decimal text) at the
// project's oscillator, with the MM53200 receive-pin test in its loops when
// `resync` is set. nullopt when the wait is shorter than one whole cycle or
// the delay loops cannot build it: the check of PAUSE then posts 35 at the
// line, naming the statement.
std::optional<DelayPlan> PlanPause(Compiler& c, std::string_view microseconds, bool resync = false);
bool PauseFits(Compiler& c, std::string_view microseconds);
// The planned wait: the delay generator's lines without their return. The
// second form writes the pin test of a plan made with `resync`.
void EmitPause(Compiler& c, const DelayPlan& plan);
void EmitPause(Compiler& c, const DelayPlan& plan, DelayResync resync);

// ON TIMER's search: the prescaler factor p (2 to 256), the overflows per run
// s (1 to 255) and the timer ticks per overflow r (even, latency + 2 to 254),
// the first whose period (latency + 2 + r * p) * s lies within p of
// `periodCycles`. `latency` is even. nullopt: no combination reaches it.
struct OnTimerPlan {
  int prescaler = 0;
  int postscale = 0;
  int ticks = 0;
};
std::optional<OnTimerPlan> PlanOnTimer(int64_t periodCycles, int latency);
// Whether ON TIMER reaches a period of `milliseconds` with the handler's latency.
bool OnTimerReaches(Compiler& c, std::optional<int64_t> milliseconds);
// ON TIMER ms statement: the timer-0 handler that runs the statement every
// `milliseconds`, jumped over by the main program. The head reloads the
// timer and counts the postscale down; false when no period is reached, and
// then nothing is written. The caller compiles the statement between head
// and tail.
bool EmitOnTimerHead(Compiler& c, std::optional<int64_t> milliseconds);
void EmitOnTimerTail(Compiler& c);
// The prescaler, timer load and post-scaler of ON TIMER, and the interrupt on.
void EmitTimerOn(Compiler& c);
// The project's own timer-0 prescaler back, and the interrupt off.
void EmitTimerOff(Compiler& c);

// SLEEP's timer runs: `fullRuns` runs from a load of 1, then one from `preload`.
struct SleepPlan {
  int64_t counts = 0;
  int fullRuns = 0;
  int preload = 0;
};
// nullopt when the frequency or prescaler is not above 0. The caller tests
// the ranges (counts of 1 to 65535, a preload of 1 or more).
std::optional<SleepPlan> PlanSleep(std::string_view microseconds, int64_t oscillatorHz, int prescaler);
// Whether the timer runs of SLEEP reach the time; its check refuses any other (text 33).
bool SleepFits(Compiler& c, std::string_view microseconds);
void EmitSleep(Compiler& c, const std::string& microseconds);

// SOUND's tone: the half period in microseconds and in cycles, the periods
// played and the runs of the inner loop counted in the outer one (0: no
// outer loop, up to 255 periods).
struct SoundPlan {
  int64_t halfPeriodMicroseconds = 0;
  int64_t halfPeriodCycles = 0;
  int64_t periods = 0;
  int64_t outerRuns = 0;
};
// nullopt (text 34) when the duration holds no period or more than 65536
// periods, or the half period rounds to 0.
std::optional<SoundPlan> PlanSound(double frequency, double duration, int64_t oscillatorHz);
// The number of the text that refuses the tone: 34 for a frequency or
// duration not given, past every range, or a period shorter than the loop
// that plays it; 35 for a half period no delay counts or an oscillator of
// no whole frequency. nullopt when it can be built.
std::optional<int> SoundRefusal(Compiler& c, const std::string& pin, std::optional<int64_t> frequency,
                                std::optional<int64_t> duration);
void EmitSound(Compiler& c, const std::string& pin, std::optional<int64_t> frequency, std::optional<int64_t> duration);

}  // namespace veldrano::compiler
