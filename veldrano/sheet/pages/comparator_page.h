#pragma once
// The comparator page: the mode, input switch and inversion bits of the
// comparator module, the rows of a single unnumbered comparator or of the
// numbered comparators 1 and 2, and the voltage-reference rows.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kComparatorPageNumber = 16;

void BuildComparatorPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> ComparatorPageRules();

}  // namespace veldrano::sheet
