/*
 * Builds the rows of the A/D page, supplies the store rules for their edits, and brings settings
 * and register bits into line. The device's registers choose the layout: a notice without ADCON0,
 * a port-configuration code without ANSEL and ANSEL0, and the analog-select digits otherwise. An
 * edit reaches PinoutSettings through the rule with the row's name. WriteBackAnalogPins sets the
 * clock, reference and format bits first, then reads the registers back into PinoutSettings and
 * the value cell.
 */
#include "veldrano/sheet/pages/adc_page.h"

#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/timer_osc_bits.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kAdcPageNumber;
constexpr const char* kPortDescription = "A/D Port Configuration Control bits";
// The row names are also the keys of the store rules, compared exactly, so the row and its rule
// must share one constant.
constexpr const char* kJustifiedRow = "Left/Right justified";
constexpr const char* kCombinationRow = "ADC Analog Input Pin Select bits";
constexpr const char* kCodeRow = "Port Configuration";
constexpr const char* kPcfgBitsRow = "Port Configuration PCFG";
constexpr const char* kReferenceRow = "Voltage Reverence";
constexpr const char* kAnselRow = "A/D Configuration ANSEL";
constexpr const char* kAnalogPinList = "listw";

void AddRow(SheetPage& page, const char* name, std::string value, const char* description, const char* key) {
  AddSheetRow(page, name, std::move(value), description, key, kPage);
}

// The port-configuration row of a device without analog-select registers.
void AddPortConfigurationRow(WizardContext& context, SheetPage& page) {
  const std::string code = std::to_string(context.model.PinoutSettings.IndOLDopt);
  SymbolLookupContext lookup = MakeLookupContext(context.model);
  // The order decides: ANS0 inside ADCON0 wins over any PCFG bits, and the check list is left for
  // devices with PCFG4.
  if (FindBitSymbol(lookup, "ANS0", "ADCON0"))
    AddRow(page, kCombinationRow, code, kPortDescription, "ans");
  else if (!context.device.HasBit("PCFG4"))
    AddRow(page, kCodeRow, code, kPortDescription, "pcfg");
  else
    AddRow(page, kPcfgBitsRow, code, kPortDescription, kAnalogPinList);
}

void SetBit(WizardContext& context, const char* name, int value) {
  // A bit the device lacks is skipped, so callers can name the bits of different devices without
  // asking first.
  if (RegisterMapCell* cell = context.device.BitCell(name)) cell->BitValue = static_cast<int16_t>(value);
}

// The analog-select registers' digits, the register of ANS0 last.
std::string AnalogSelectDigits(WizardContext& context) {
  SymbolLookupContext lookup = MakeLookupContext(context.model);
  auto digits = [&](const char* name) { return ValueToBin8(compiler::RegisterValueByName(lookup, name)); };
  const DeviceQuery& device = context.device;
  // ANSEL0 can take either place: in front of ANSEL where both exist, or last, behind ANSEL1,
  // where there is no ANSEL.
  if (device.HasRegister("ANSEL")) return (device.HasRegister("ANSEL0") ? digits("ANSEL0") : "") + digits("ANSEL");
  if (device.HasRegister("ANSEL0")) return (device.HasRegister("ANSEL1") ? digits("ANSEL1") : "") + digits("ANSEL0");
  return {};
}

// List positions start at 1 and codes at 0, so the third item stores 2. A typed value has index 0
// and would give -1, so this suits only rows picked from a list.
int16_t ListCode(const StoreArgs& args) { return static_cast<int16_t>(args.listIndex - 1); }

}  // namespace

void BuildAdcPage(WizardContext& context, SheetPage& page) {
  const DeviceQuery& device = context.device;
  const PinoutSettings& pins = context.model.PinoutSettings;
  AddHeaderRow(page, "ANALOG-TO-DIGITAL CONVERTER (A/D) MODULE", "", kPage);
  if (!device.HasRegister("ADCON0")) {
    AddHeaderRow(page, "Unimplemented", "Unimplemented", kPage);
    return;
  }
  AddRow(page, kJustifiedRow, std::to_string(pins.Adfm),
         "A/D Result Format Select bit 1=Right justified , 0=Left justified", "zerouno");
  // One of the two registers is enough for the analog-select layout.
  if (!device.HasRegister("ANSEL") && !device.HasRegister("ANSEL0")) {
    AddPortConfigurationRow(context, page);
    if (device.HasBit("VCFG0"))
      AddRow(page, kReferenceRow, std::to_string(pins.Vcfg), "Voltage Reverence Configuration Bit", "vcfg");
  } else {
    // The same row name as in the other layout but with another editor; both reach the one rule
    // that stores the item position less 1.
    AddRow(page, kReferenceRow, std::to_string(pins.Vcfg), "Voltage Reverence bit /VCFG=1 Vref pin/  /VCFG=0  Vdd/",
           "zerouno");
    AddRow(page, kAnselRow, pins.AppAnsel, kPortDescription, kAnalogPinList);
  }
  AddRow(page, "A/D Port Configuration", "Configuration control bits", "A/D Port Configuration control bits",
         kButtonRow);
}

std::vector<StoreRule> AdcPageRules() {
  std::vector<StoreRule> rules;
  rules.push_back({kJustifiedRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.Adfm = static_cast<int16_t>(NumericEntry(args.valueText));
                   }});
  rules.push_back({kCombinationRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.IndOLDopt = ListCode(args);
                   }});
  rules.push_back({kCodeRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.IndOLDopt = static_cast<int16_t>(BinStrToValue(args.valueText));
                   }});
  rules.push_back({kPcfgBitsRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.IndOLDopt = static_cast<int16_t>(NumericEntry(args.valueText));
                   }});
  rules.push_back({kReferenceRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.Vcfg = ListCode(args);
                   }});
  rules.push_back({kAnselRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.PinoutSettings.AppAnsel = args.valueText;
                   }});
  return rules;
}

void WriteBackAnalogPins(WizardContext& context, int row, const std::string& rowName) {
  ProjectModel& model = context.model;
  PinoutSettings& pins = model.PinoutSettings;
  SymbolLookupContext lookup = MakeLookupContext(model);
  // The clock, reference and format bits are set before the registers are read below, so any that
  // share a register with the analog-select bits are part of the digits. On the 12F675, for one,
  // the ADCS bits lie in ANSEL.
  compiler::SetAdcClockBits(lookup, model.OscillatorHz);
  // A two-bit code is split over VCFG0 and VCFG1: code 2 clears the first and sets the second. A
  // device with a single VCFG bit takes the value whole.
  SetBit(context, "VCFG0", pins.Vcfg & 1);
  SetBit(context, "VCFG1", (pins.Vcfg >> 1) & 1);
  SetBit(context, "VCFG", pins.Vcfg);
  SetBit(context, "ADFM", pins.Adfm);

  // The register map wins here: whatever AppAnsel held is replaced by the digits of the current
  // register values.
  pins.AppAnsel = AnalogSelectDigits(context);
  // A copy, because the rule of the ANSEL row assigns AppAnsel from the text it is given.
  const std::string digits = pins.AppAnsel;
  context.host.SetValueCell(row, digits);
  // Index 0, since the text does not come from a list item.
  StoreSetting(context, rowName, digits, context.currentPageKey, 0);

  // With PCFG4 this second pass overwrites the same cell, which ends up showing ADCON1 as a
  // decimal number: 0x12 reads "18".
  if (context.device.HasBit("PCFG4")) {
    pins.IndOLDopt = compiler::RegisterValueByName(lookup, "ADCON1");
    const std::string value = std::to_string(pins.IndOLDopt);
    context.host.SetValueCell(row, value);
    StoreSetting(context, rowName, value, context.currentPageKey, 0);
  }
}

}  // namespace veldrano::sheet
