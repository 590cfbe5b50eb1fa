#pragma once
// The MM53200 codec page: phase, code bits, receive and transmit pins, bit
// frequency, enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kMm53200PageNumber = 15;

void BuildMm53200Page(WizardContext& context, SheetPage& page);
std::vector<StoreRule> Mm53200PageRules();

}  // namespace veldrano::sheet
