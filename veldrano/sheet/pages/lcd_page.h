#pragma once
// The character LCD page: the controller's pins, the display options, the
// start address of each line, the reset delay with the range the oscillator
// allows, the busy test and the enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kLcdPageNumber = 6;

void BuildLcdPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> LcdPageRules();

}  // namespace veldrano::sheet
