#pragma once
// The USB page of the 18-series USB devices: the enable, the descriptor
// strings and numbers, the report buffers and polling intervals.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kUsbPageNumber = 21;
// The number that the "Unimplemented" header carries on a device without USB.
inline constexpr int kUsbMissingPageNumber = 16;

void BuildUsbPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> UsbPageRules();

}  // namespace veldrano::sheet
