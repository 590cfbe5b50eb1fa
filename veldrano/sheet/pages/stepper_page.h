#pragma once
// The stepper motors page: for each of the three motors its use, the half
// port that drives it and its step clock.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kStepperPageNumber = 14;

void BuildStepperPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> StepperPageRules();

}  // namespace veldrano::sheet
