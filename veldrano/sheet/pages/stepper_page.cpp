#include "veldrano/sheet/pages/stepper_page.h"

#include <string>
#include <tuple>

#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {
constexpr std::size_t kMotors = std::tuple_size_v<decltype(ProjectModel::Mot)>;
}

void BuildStepperPage(WizardContext& context, SheetPage& page) {
  constexpr int kPage = kStepperPageNumber;
  for (std::size_t k = 0; k < kMotors; ++k) {
    const MotorSettings& motor = context.model.Mot[k];
    const std::string name = "Motor" + std::to_string(k + 1);
    AddHeaderRow(page, name, "", kPage);
    AddSheetRow(page, "Enabled " + name, TruthText(motor.InUse()), "Enabled Motor", "abidisabi", kPage);
    AddSheetRow(page, "Connection " + name, motor.Port, "Connection to the port", "porte0447", kPage);
    AddSheetRow(page, "Clock Frequency Hz " + name, motor.Freq, "Motor Speed", kTextEditor, kPage);
  }
}

std::vector<StoreRule> StepperPageRules() {
  std::vector<StoreRule> rules;
  for (std::size_t k = 0; k < kMotors; ++k) {
    const std::string name = "Motor" + std::to_string(k + 1);
    rules.push_back(FlagRule("Enabled " + name, [k](ProjectModel& m) -> int16_t& { return m.Mot[k].Enable; }, 1));
    rules.push_back(TextRule("Connection " + name, [k](ProjectModel& m) -> std::string& { return m.Mot[k].Port; }));
    rules.push_back(
        TextRule("Clock Frequency Hz " + name, [k](ProjectModel& m) -> std::string& { return m.Mot[k].Freq; }));
  }
  return rules;
}

}  // namespace veldrano::sheet
