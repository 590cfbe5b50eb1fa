#include "veldrano/sheet/pages/keypad_page.h"

#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

void BuildKeypadPage(WizardContext& context, SheetPage& page) {
  constexpr int kPage = kKeypadPageNumber;
  AddHeaderRow(page, "Keypad (4x4)", "Keypad (4x4)", kPage);
  // "Enabled" goes to KeybEnable through the store's page dispatch.
  AddSheetRow(page, "Enabled", TruthText(context.model.KeypadSettings.KeybEnable), "Enabled Keypad", "abidisabi",
              kPage);
  AddSheetRow(page, "Connections", "Configuration", "Configuration", kButtonRow, kPage);
}

}  // namespace veldrano::sheet
