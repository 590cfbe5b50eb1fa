#pragma once
// The choice lists whose items follow the device, the oscillator frequency or
// the voltage-reference settings.
#include "veldrano/sheet/lists/choice_list.h"

namespace veldrano::sheet {

// "bitrate": the I2C bit rates in kHz at the oscillator frequency.
void LoadBitRates(WizardContext& context, ChoiceList& list);
// "boud232": 300 to 307200 baud.
void LoadBaudRates(WizardContext& context, ChoiceList& list);
// "step": the two step sizes of the voltage reference.
void LoadReferenceSteps(WizardContext& context, ChoiceList& list);
// "vref": the voltages the reference can give.
void LoadReferenceVoltages(WizardContext& context, ChoiceList& list);
// "timeout": "Disabled" and the timers of the device.
void LoadTimeoutTimers(WizardContext& context, ChoiceList& list);
// "scs": the system clock sources, by the device's SCS bits.
void LoadClockSources(WizardContext& context, ChoiceList& list);
// "ircf": the internal oscillator frequencies, on devices with IRCF0.
void LoadInternalFrequencies(WizardContext& context, ChoiceList& list);
// "font": the four built-in graphic-LCD fonts as check boxes, ticked while in use.
void LoadGlcdFonts(WizardContext& context, ChoiceList& list);

}  // namespace veldrano::sheet
