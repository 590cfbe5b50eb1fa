#pragma once
// The GP2 distance-sensor page (the analog input of each sensor) and the
// 1-Wire page (the bus pin); each with its enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kGp2PageNumber = 18;
inline constexpr int kOneWirePageNumber = 19;

// The sensor rows are "Pin meter " and the sensor number; the store knows them
// by that prefix.
void BuildGp2Page(WizardContext& context, SheetPage& page);
void BuildOneWirePage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> OneWirePageRules();

}  // namespace veldrano::sheet
