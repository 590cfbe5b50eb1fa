#pragma once
// The dot-matrix display page: the display's pins and data port, the number
// of chips, the enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kMatrixPageNumber = 8;

void BuildMatrixPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> MatrixPageRules();

}  // namespace veldrano::sheet
