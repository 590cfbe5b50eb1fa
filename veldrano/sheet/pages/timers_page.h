#pragma once
// The timers page: one section per timer the device has (timer 0 always),
// then the watchdog. Building it sets the clock of every timer on the
// instruction clock to a quarter of the oscillator.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kTimersPageNumber = 1;

void BuildTimersPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> TimersPageRules();

}  // namespace veldrano::sheet
