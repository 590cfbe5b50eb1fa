#pragma once
// The RC5 infrared page: pins, field lengths, start bits, bit rate, carrier,
// the time-out timer (checked as it is chosen) and the codec's switch.
#include <string_view>
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kRc5PageNumber = 17;

// The time-out code of a "timeout" list item: "Disabled" 0, "TMRk" k + 1; -1 for any other text.
int Rc5TimeoutCode(std::string_view item);

void BuildRc5Page(WizardContext& context, SheetPage& page);
std::vector<StoreRule> Rc5PageRules();

}  // namespace veldrano::sheet
