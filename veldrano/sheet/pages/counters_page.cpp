#include "veldrano/sheet/pages/counters_page.h"

#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kCountersPageNumber;
constexpr int kCounters = 4;
// The 12-series has no counter 2.
constexpr int kMissingOnFamily12 = 2;

// Counters live on the PORTB change interrupt or on the GPIO one.
bool CanCount(const DeviceQuery& device) {
  return (device.HasBit("RBIF") && device.HasRegister("PORTB")) ||
         (device.HasRegister("GPIO") && device.HasBit("GPIF"));
}

}  // namespace

void BuildCountersPage(WizardContext& context, SheetPage& page) {
  if (!CanCount(context.device)) {
    AddHeaderRow(page, "Counter Unimplemented", "", kPage);
    return;
  }
  const bool family12 = vb::Left(context.model.DeviceName, 2) == "12";
  for (int n = 0; n < kCounters; ++n) {
    if (family12 && n == kMissingOnFamily12) continue;
    const CounterConfig& counter = context.model.CounterSettings[static_cast<std::size_t>(n)];
    const std::string number = std::to_string(n);
    AddHeaderRow(page, "Count" + number + " on PORTB," + std::to_string(n + 4) + " / GPIO," + number, "", kPage);
    AddSheetRow(page, "Enabled Count" + number, TruthText(counter.ENABLE), "Enabled/Disabled Counter", "abidisabi",
                kPage);
    AddSheetRow(page, "Resolution Count" + number, ChoiceText(context, counter.BIT, "824bit"),
                "Counter resolution 8 , 16 or 24 bit", "824bit", kPage);
    AddSheetRow(page, "Edge Count" + number, ChoiceText(context, counter.EDGE, "edge"), "Rising or Falling edge",
                "edge", kPage);
  }
}

std::vector<StoreRule> CountersPageRules() {
  std::vector<StoreRule> rules;
  for (std::size_t n = 0; n < kCounters; ++n) {
    const std::string number = std::to_string(n);
    rules.push_back(FlagRule(
        "Enabled Count" + number, [n](ProjectModel& m) -> int16_t& { return m.CounterSettings[n].ENABLE; }, 1));
    rules.push_back(PositionRule("Resolution Count" + number,
                                 [n](ProjectModel& m) -> int16_t& { return m.CounterSettings[n].BIT; }));
    rules.push_back(
        PositionRule("Edge Count" + number, [n](ProjectModel& m) -> int16_t& { return m.CounterSettings[n].EDGE; }));
  }
  return rules;
}

}  // namespace veldrano::sheet
