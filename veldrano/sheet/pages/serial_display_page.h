#pragma once
// The serial seven-segment display page: the module's three pins, its serial
// clock frequency and the enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kSerialDisplayPageNumber = 13;

void BuildSerialDisplayPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> SerialDisplayPageRules();

}  // namespace veldrano::sheet
