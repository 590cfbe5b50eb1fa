#pragma once
// The comparator voltage reference's rows of the comparator page: switch,
// range, step and voltage from the computed lists, the supply and reference
// voltages, the span source.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

// Adds the rows when the device has the register VRCON.
void AddVoltageReferenceRows(WizardContext& context, SheetPage& page, int pageNumber);
// The rules of the rows; "Enabled" is the store's own, by page key.
std::vector<StoreRule> VoltageReferenceRules();

}  // namespace veldrano::sheet
