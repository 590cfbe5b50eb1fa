#include "veldrano/sheet/pages/row_rules.h"

#include <optional>

#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

StoreRule TextRule(std::string rowName, ModelField<std::string> field) {
  return {std::move(rowName),
          [field = std::move(field)](WizardContext& context, const StoreArgs& args) { field(context.model) = args.valueText; }};
}

StoreRule FlagRule(std::string rowName, ModelField<int16_t> field, int16_t whenTrue) {
  return {std::move(rowName), [field = std::move(field), whenTrue](WizardContext& context, const StoreArgs& args) {
            if (std::optional<int16_t> truth = TruthFlag(args.valueText))
              field(context.model) = *truth != 0 ? whenTrue : int16_t{0};
          }};
}

StoreRule FlagRule(std::string rowName, ModelField<bool> field) {
  return {std::move(rowName), [field = std::move(field)](WizardContext& context, const StoreArgs& args) {
            if (std::optional<int16_t> truth = TruthFlag(args.valueText)) field(context.model) = *truth != 0;
          }};
}

StoreRule PositionRule(std::string rowName, ModelField<int16_t> field) {
  return {std::move(rowName), [field = std::move(field)](WizardContext& context, const StoreArgs& args) {
            if (args.listIndex >= 1) field(context.model) = static_cast<int16_t>(args.listIndex - 1);
          }};
}

}  // namespace veldrano::sheet
