#include "veldrano/sheet/pages/serial_display_page.h"

#include <string>

#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kSerialDisplayPageNumber;
constexpr const char* kTitle = "Serial Display NSM4202 EOLA 435";

// The module's pins 3, 4 and 5, kept in COB6 entries 0 to 2.
const char* const kPinRows[] = {"Pin 3 Data enable", "Pin 4 Serial data", "Pin 5 Clock"};

}  // namespace

void BuildSerialDisplayPage(WizardContext& context, SheetPage& page) {
  const DisplaySettings& display = context.model.DisplaySettings;
  AddHeaderRow(page, kTitle, kTitle, kPage);
  for (std::size_t pin = 0; pin < std::size(kPinRows); ++pin)
    AddSheetRow(page, kPinRows[pin], display.COB6[pin], kPinRows[pin], "porte07", kPage);
  AddSheetRow(page, "Clock Frequency Hz", display.TEXT5, "Clock Frequency Hz", kTextEditor, kPage);
  AddSheetRow(page, "Enabled", TruthText(display.DispEnable), "Enabled Display", "abidisabi", kPage);
}

std::vector<StoreRule> SerialDisplayPageRules() {
  std::vector<StoreRule> rules;
  for (std::size_t pin = 0; pin < std::size(kPinRows); ++pin)
    rules.push_back(
        TextRule(kPinRows[pin], [pin](ProjectModel& m) -> std::string& { return m.DisplaySettings.COB6[pin]; }));
  rules.push_back(TextRule("Clock Frequency Hz", [](ProjectModel& m) -> std::string& { return m.DisplaySettings.TEXT5; }));
  return rules;
}

}  // namespace veldrano::sheet
