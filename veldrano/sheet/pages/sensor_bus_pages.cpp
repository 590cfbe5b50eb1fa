#include "veldrano/sheet/pages/sensor_bus_pages.h"

#include <string>

#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

void BuildGp2Page(WizardContext& context, SheetPage& page) {
  constexpr int kPage = kGp2PageNumber;
  const Gp2Settings& gp2 = context.model.GP2;
  const DeviceQuery& device = context.device;
  AddHeaderRow(page, "GP2D12 Distance Measuring Sensors", "", kPage);
  if (!device.HasRegister("ADCON0")) {
    AddHeaderRow(page, "Unimplemented", "Unimplemented", kPage);
    return;
  }
  for (std::size_t n = 0; n < gp2.MMpin.size(); ++n) {
    const std::string number = std::to_string(n);
    if (device.HasBit("an" + number) || device.HasBit("ans" + number))
      AddSheetRow(page, "Pin meter " + number, gp2.MMpin[n], "Pin analogico per la lettura della distanza", "gp2list",
                  kPage);
  }
  AddSheetRow(page, "Enabled", TruthText(gp2.Enable), "Peripheral enable", "abidisabi", kPage);
}

void BuildOneWirePage(WizardContext& context, SheetPage& page) {
  constexpr int kPage = kOneWirePageNumber;
  const OWireSettings& wire = context.model.OWire;
  AddHeaderRow(page, "DALLAS 1-wire communication protocol", "DALLAS 1-wire communication protocol", kPage);
  AddSheetRow(page, "DQ-Pin", wire.DQpin, "Data In/Out", "porte07", kPage);
  AddSheetRow(page, "Enabled", TruthText(wire.Enable), "Peripheral enable", "abidisabi", kPage);
}

std::vector<StoreRule> OneWirePageRules() {
  return {TextRule("DQ-Pin", [](ProjectModel& m) -> std::string& { return m.OWire.DQpin; })};
}

}  // namespace veldrano::sheet
