#pragma once
// The A/D converter page: result format, voltage reference and the analog
// pins, chosen by the device's way of selecting them (analog-select
// registers, ANS combinations, PCFG codes or PCFG bits), with the write-back
// of its check lists.
#include <string>
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kAdcPageNumber = 5;

void BuildAdcPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> AdcPageRules();

// Enter in the analog-pin check list of grid row `row` (named `rowName`):
// the clock, reference and format bits set from the settings, then the
// analog-select registers stored as PinoutSettings.AppAnsel and, on devices
// with PCFG4, ADCON1 as PinoutSettings.IndOLDopt, each shown in the row.
void WriteBackAnalogPins(WizardContext& context, int row, const std::string& rowName);

}  // namespace veldrano::sheet
