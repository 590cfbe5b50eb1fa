#pragma once
// The counters page: the four COUNT counters on the port-change pins, each
// with its use, width and edge.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kCountersPageNumber = 12;

void BuildCountersPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> CountersPageRules();

}  // namespace veldrano::sheet
