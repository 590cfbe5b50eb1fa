#pragma once
// The project's oscillator, timer, interrupt and A/D settings turned into
// configured bit values of the device's registers. Nothing is written.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;

void SetOscillatorBits(Compiler& c);
void SetTimerBits(Compiler& c);
void SetInterruptBits(Compiler& c);
void SetAdcClockBits(Compiler& c);
void SetAdcPortConfigBits(Compiler& c);

// The A/D conversion clock for a frequency: the ADCS2..ADCS0 bits.
struct AdcClockBits {
  int adcs0 = 0, adcs1 = 0, adcs2 = 0;
};
AdcClockBits ChooseAdcClock(double fosc, const std::string& deviceName, bool hasAdcs2);

}  // namespace veldrano::compiler
