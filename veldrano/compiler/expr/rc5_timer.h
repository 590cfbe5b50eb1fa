#pragma once
// The time-out timer of the RC5 receiver (Rc5.TimeOut: 0 none, 1 to 5 timer
// 0 to timer 4): whether it can run three frames before it overflows, and the
// lines that reset it before a wait and test its overflow inside one.
#include <cstdint>
#include <string>
#include <string_view>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

struct Compiler;

// The clock of a timer on the instruction clock: a quarter of the
// oscillator's leading number, as decimal text with its fraction if any.
std::string InstructionClockHz(std::string_view oscillatorHz);

// True when the chosen timer, with its prescaler and clock as the project sets
// them, lasts at least three frames of address and code bits (and the
// program switches it on, where the device has its on bit); true with no
// time-out timer; false otherwise, also for an oscillator, timer clock or bit
// rate that is not above 0. A timer on the instruction clock gets its Hz
// setting rewritten to a quarter of the oscillator.
bool CheckRc5Timer(ProjectModel& model, uint8_t timeOut);

enum class Rc5TimerLines {
  Reset,  // clear the overflow flag and the timer
  Test,   // skip the next line unless the timer has overflowed
};
// Appends the lines for the chosen timer; true (nothing appended) with no
// time-out timer, false otherwise. Nothing either when the oscillator is not
// above 0.
bool EmitRc5TimerLines(Compiler& c, uint8_t timeOut, Rc5TimerLines lines);

}  // namespace veldrano::compiler
