#pragma once
// The CCP and PWM page: one block per CCP and ECCP module of the device, the
// timer-3 CCP selection, then the timers' count resolutions and the hardware
// PWM figures from the PWM frequency; without modules, the software PWM's
// two settings.
#include <string>
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kCcpPageNumber = 10;

// The time of one count of a timer with prescaler code `pre` (1:1 to 1:8) as
// the milliseconds rounded to 9 places and " mS": the instruction clock is a
// quarter of the oscillator, an external clock counts as it is. `previous`
// stays for a code beyond 3 and for an instruction clock of 0.
std::string CountResolutionText(const std::string& previous, double clockHz, bool externalClock, int pre);

void BuildCcpPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> CcpPageRules();

}  // namespace veldrano::sheet
