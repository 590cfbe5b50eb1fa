#include "veldrano/sheet/pages/voltage_reference_rows.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

namespace {

constexpr const char* kStepRow = "Step =";
constexpr const char* kVoltageRow = "Vref =";
constexpr const char* kSupplyRow = "Vdd/Vref+ =";
constexpr const char* kNegativeRow = "Vref- =";
constexpr const char* kSourceRow = "Source";
// The reference voltages a row may hold, in volts.
constexpr double kHighestVoltage = 20;

// Devices with CVREF or CVRSS can take the span from the reference pins.
bool HasSpanSource(const DeviceQuery& device) { return device.HasBit("cvref") || device.HasBit("cvrss"); }

}  // namespace

void AddVoltageReferenceRows(WizardContext& context, SheetPage& page, int pageNumber) {
  const DeviceQuery& device = context.device;
  if (!device.HasRegister("vrcon")) return;
  const RegisterMapCell* cell = device.FoundCell(device.Found().Bit);
  AddHeaderRow(page, "Voltage reference " + (cell != nullptr ? cell->RegisterName : std::string()) + " register", "",
               pageNumber);
  const VrefSettings& vref = context.model.VrefSettings;
  AddSheetRow(page, "Enabled", TruthText(vref.ENABLE), "Circuit powered On/Down", "abidisabi", pageNumber);
  AddSheetRow(page, kStepRow, ChoiceText(context, vref.STEP, "step"), "Range Selection bit", "step", pageNumber);
  AddSheetRow(page, kVoltageRow, ChoiceText(context, vref.INTER, "vref"), "Voltage", "vref", pageNumber);
  AddSheetRow(page, "Int. =", std::to_string(vref.INTER), "Voltage range value", "", pageNumber, kReadOnlyColour,
              kReadOnlyColour);
  AddSheetRow(page, kSupplyRow, DecimalText(vref.VDD), "Vdd/Vref+ value", kTextEditor, pageNumber);
  if (HasSpanSource(device)) {
    AddSheetRow(page, kNegativeRow, DecimalText(vref.VSS), "", kTextEditor, pageNumber);
    AddSheetRow(page, kSourceRow, std::to_string(vref.SOURCE), "1=Vdd-Vss / 0=(Vref+)-(Vref-)", "zerouno",
                pageNumber);
  }
}

std::vector<StoreRule> VoltageReferenceRules() {
  std::vector<StoreRule> rules;
  rules.push_back({kStepRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.VrefSettings.STEP = static_cast<int16_t>(args.listIndex - 1);
                   }});
  rules.push_back({kVoltageRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.VrefSettings.INTER = static_cast<int16_t>(args.listIndex - 1);
                   }});
  rules.push_back({kSupplyRow, [](WizardContext& context, const StoreArgs& args) {
                     if (auto v = RangedEntry(context, args.rowName, args.valueText, 0, kHighestVoltage))
                       context.model.VrefSettings.VDD = *v;
                   }});
  rules.push_back({kNegativeRow, [](WizardContext& context, const StoreArgs& args) {
                     if (auto v = RangedEntry(context, args.rowName, args.valueText, 0, kHighestVoltage))
                       context.model.VrefSettings.VSS = *v;
                   }});
  rules.push_back({kSourceRow, [](WizardContext& context, const StoreArgs& args) {
                     context.model.VrefSettings.SOURCE = static_cast<uint8_t>(NumericEntry(args.valueText));
                   }});
  return rules;
}

}  // namespace veldrano::sheet
