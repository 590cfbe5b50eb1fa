#pragma once
// The USART page: the transmit and receive pins, the baud rate, the enable
// and the baud-rate error at the project's oscillator frequency.
#include <string>
#include <vector>

#include "veldrano/sheet/page_catalogue.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::sheet {

inline constexpr int kUsartPageNumber = 4;
inline constexpr const char* kBaudErrorRow = "Error %";

void BuildUsartPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> UsartPageRules();

// The error in percent between `baud` and the rate the baud-rate generator
// gives at the oscillator frequency, to a hundredth. A rate the start-up code cannot set up
// (no divider fits, or both are above 255) gives 100.
double BaudErrorPercent(const ProjectModel& model, long baud);

}  // namespace veldrano::sheet
