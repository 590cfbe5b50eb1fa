#include "veldrano/sheet/pages/feature_summary.h"

#include <functional>
#include <string>

namespace veldrano::sheet {

namespace {

// The highest n from `from` down to 0 that `present` accepts; -1 for none.
int HighestNumbered(int from, const std::function<bool(const std::string&)>& present) {
  for (int n = from; n >= 0; --n)
    if (present(std::to_string(n))) return n;
  return -1;
}

}  // namespace

void FeatureSummaryRows(WizardContext& context, SheetPage& page, int pageNumber) {
  const DeviceQuery& device = context.device;
  auto row = [&](std::string name, long count) {
    AddSheetRow(page, std::move(name), std::to_string(count), "", "", pageNumber);
  };

  AddHeaderRow(page, "Available quantity", "", pageNumber);
  page.rows.back().name = "Peripheral features Module";

  long pins = 0;
  for (int16_t count : context.model.device.PortPinCount)
    if (count > 0) pins += count + 1;
  row("I/O Pins", pins);

  const int ccp = HighestNumbered(6, [&](const std::string& n) { return device.HasRegister("ccp" + n + "con"); });
  if (ccp >= 0) row("CCP 10 bit", ccp);
  const int eccp = HighestNumbered(
      6, [&](const std::string& n) { return device.HasBit("p" + n + "m1") || device.HasBit("epwm" + n + "m1"); });
  if (eccp >= 0) row("Enhanced CCP 10 bit", eccp);
  if (device.HasRegister("adcon0")) {
    const int channel =
        HighestNumbered(15, [&](const std::string& n) { return device.HasBit("AN" + n) || device.HasBit("ANS" + n); });
    if (channel >= 0) row("ADC Channels", channel + 1);
  }

  long timers = 0;
  for (int t = 0; t <= 4; ++t)
    if (device.HasTimer(t)) ++timers;
  row("Timers", timers);

  bool comparator = false;
  for (const char* name : {"CMCON", "CMCON0", "CM1CON0", "CM2CON0"}) comparator = comparator || device.HasRegister(name);
  if (comparator) {
    long outputs = 0;
    for (const char* name : {"c1out", "c2out", "COUT"})
      if (device.HasBit(name)) ++outputs;
    row("Comparators", outputs);
  }
  if (context.model.device.Features.HasUsart) row("USART", 1);
  if (device.HasRegister("sspcon")) row(device.HasRegister("sspcon2") ? "MSSP" : "I2C/SPI", 1);
  if (device.HasRegister("cancon")) row("CAN", 1);
  if (device.HasRegister("uie")) row("USB", 1);
}

}  // namespace veldrano::sheet
