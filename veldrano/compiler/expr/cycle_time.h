#pragma once
// Times turned into instruction cycles or timer ticks, exactly: the time is
// read from its decimal text, the oscillator is a whole number of hertz and
// four oscillator periods make one instruction cycle. Every generator that
// turns microseconds into cycles goes through here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace veldrano::compiler {

// A number of cycles (or ticks) as the fraction numerator / denominator.
struct CycleCount {
  int64_t numerator = 0;
  int64_t denominator = 1;  // above 0

  int64_t Floor() const;
  // To the nearest whole number, a half to the even neighbour.
  int64_t Nearest() const;
};

// The oscillator frequency in whole hertz: the value rounded half to even;
// nullopt when it is not above 0 or beyond 32 bits.
std::optional<int64_t> WholeHertz(double value);
// The same for the settings' text, read as a number.
std::optional<int64_t> WholeHertz(std::string_view text);

// The cycles of `microseconds` at `oscillatorHz`, divided by `prescaler`
// (timer ticks; 1 for instruction cycles). The text is read as the number
// reader reads it: blanks, a sign, digits, one ".", an exponent (E or D);
// reading stops at the first other character and no digits read 0. nullopt
// when the frequency or the prescaler is not above 0 or the count goes
// beyond 64 bits.
std::optional<CycleCount> MicrosecondsToCycles(std::string_view microseconds, int64_t oscillatorHz,
                                               int64_t prescaler = 1);

}  // namespace veldrano::compiler
