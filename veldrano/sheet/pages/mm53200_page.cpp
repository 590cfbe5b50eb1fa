#include "veldrano/sheet/pages/mm53200_page.h"

#include <limits>
#include <string>

#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pages/typed_number.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

void BuildMm53200Page(WizardContext& context, SheetPage& page) {
  constexpr int kPage = kMm53200PageNumber;
  const Mm53200Settings& codec = context.model.Mm53200Settings;
  AddHeaderRow(page, "Codec MM53200", "", kPage);
  AddSheetRow(page, "Phase", std::to_string(codec.Sinc53200), "", "zerouno", kPage);
  // The text editor holds the code bits at 24, the three bytes the routines keep.
  AddSheetRow(page, "Bit", std::to_string(codec.Bit53200), "bit max 15", kTextEditor, kPage);
  AddSheetRow(page, "Port RX input", codec.Port53200, "", "porte07", kPage);
  AddSheetRow(page, "Port TX output", codec.PortTX53200, "", "porte07", kPage);
  AddSheetRow(page, "Frequency Hz", std::to_string(codec.Freq53200), "", kTextEditor, kPage);
  AddSheetRow(page, "Enabled", TruthText(codec.Abi53200), "MM53200 Enabled", "abidisabi", kPage);
}

std::vector<StoreRule> Mm53200PageRules() {
  return {
      {"Phase",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.Mm53200Settings.Sinc53200 = ClampedInteger(args.valueText);
       }},
      {"Bit",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.Mm53200Settings.Bit53200 = ClampedInteger(args.valueText);
       }},
      TextRule("Port RX input", [](ProjectModel& m) -> std::string& { return m.Mm53200Settings.Port53200; }),
      TextRule("Port TX output", [](ProjectModel& m) -> std::string& { return m.Mm53200Settings.PortTX53200; }),
      // A frequency beyond the field keeps its largest value.
      {"Frequency Hz",
       [](WizardContext& context, const StoreArgs& args) {
         context.model.Mm53200Settings.Freq53200 = TypedNumberIn(
             args.valueText, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
       }},
  };
}

}  // namespace veldrano::sheet
