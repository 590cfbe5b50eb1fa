#pragma once
// The PWM period calculator: a PWM frequency turned into the period register
// value, the timer prescaler (1, 4 or 16) and the PWM resolution in bits.
// Shared by the PWM statements and the peripheral sheet's CCP page; no state.
#include <cstdint>
#include <string_view>

namespace veldrano {
class MessageBox;
}

namespace veldrano::compiler {

struct PwmTimer2 {
  int16_t period = 257;   // the value for PR2 (or PR4)
  int16_t prescaler = 0;  // 1, 4 or 16; 64 when none fits; 0 when the inputs were refused
  int16_t resolution = 0; // bits, 0 after any failure
  bool served = false;    // false when the message was shown
};

// The text shown when a frequency cannot be served (string-table text 135).
int PwmTimer2MessageText();

// Tries the prescalers 1, 4 and 16 in turn; the first whose period
// (oscillator / (4 * prescaler * frequency) - 1, rounded half to even) is at
// most 255 wins. The resolution is log2(oscillator / (prescaler * frequency)),
// rounded, capped at `maxResolution`. An oscillator or frequency not above 0,
// a frequency above the instruction clock (the highest the timer makes, with
// period 0 and prescaler 1), no prescaler that fits, or a resolution below 1
// shows text 135 once through
// `notifier` (a stop box with one OK button).
PwmTimer2 ComputePwmTimer2(std::string_view oscillatorHz, int64_t frequency, int16_t maxResolution,
                           MessageBox& notifier);

}  // namespace veldrano::compiler
