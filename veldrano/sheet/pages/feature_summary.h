#pragma once
// The general page's summary of the device's peripherals and their counts.
#include "veldrano/sheet/sheet_row.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// FeatureSummaryRows: read-only rows from the register map and the device
// loader's presence flags; nothing is stored.
void FeatureSummaryRows(WizardContext& context, SheetPage& page, int pageNumber);

}  // namespace veldrano::sheet
