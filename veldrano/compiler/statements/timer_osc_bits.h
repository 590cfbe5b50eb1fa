#pragma once
// The project's oscillator, timer, interrupt and A/D settings turned into
// configured bit values of the device's registers. Nothing is written.
#include <cstdint>
#include <string>

#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

struct Compiler;

void SetOscillatorBits(Compiler& c);
void SetTimerBits(Compiler& c);
// Timer 0's prescaler selection (PS2..PS0 or T0PS2..T0PS0, 0 to 7) and its
// assignment bit PSA, in the memory-mapped and the instruction-written cells.
void SetTimer0PrescalerBits(Compiler& c, int selection, int psa);
// The selection the Timer page gives them: timer 0's prescaler, or with PSA
// set on a chip whose watchdog has no postscaler of its own, the watchdog's.
int Timer0PrescalerSelection(Compiler& c);
void SetInterruptBits(Compiler& c);
// The enable bit the start-up code sets for a ticked interrupt flag: the
// flag's name with its last letter E (TMR1IF: TMR1IE, INTF: INTE).
std::string InterruptEnableBit(const std::string& flag);
void SetAdcClockBits(Compiler& c);
// The A/D clock-select bits ADCS0..ADCS2 from the oscillator frequency (a
// decimal text); nothing for a frequency of 0. The compile and the
// peripheral sheet both set them through this form.
void SetAdcClockBits(SymbolLookupContext& lookup, const std::string& oscillatorHz);
void SetAdcPortConfigBits(Compiler& c);

// The A/D conversion clock for a frequency: the ADCS2..ADCS0 bits.
struct AdcClockBits {
  int adcs0 = 0, adcs1 = 0, adcs2 = 0;
};
AdcClockBits ChooseAdcClock(double fosc, const std::string& deviceName, bool hasAdcs2);

}  // namespace veldrano::compiler
