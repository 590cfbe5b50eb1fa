/*
 * Flattens a project into one optional value per field of the settings layout, so that projects
 * compare entry by entry. The constructor walks Fields() and fills the list in that order.
 * ChangeDroppedBy and Differences then match entries by index alone, and Differences uses the same
 * index to find the row that names a setting. The field list is built once, on first use, so lists
 * made at different times line up.
 */
#include "veldrano/project/model/settings_values.h"

#include <algorithm>
#include <type_traits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_schema.h"

namespace veldrano {
namespace {

SettingsValues::Value ValueOf(const settings::SettingRow& row, const settings::Slot& slot) {
  return std::visit(
      [&row](auto target) -> SettingsValues::Value {
        using P = decltype(target);
        // The constructor stores no value for a monostate slot, so this 0.0 only completes the
        // visit.
        if constexpr (std::is_same_v<P, std::monostate>)
          return 0.0;
        else if constexpr (std::is_same_v<P, std::string*>)
          return row.meaning ? row.meaning(*target) : *target;
        else
          return static_cast<double>(*target);
      },
      slot);
}

std::string TextOf(const SettingsValues::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
  return vb::CStr(std::get<double>(value));
}

// Every field of the file, in its order.
const std::vector<const settings::FieldRef*>& Fields() {
  // These pointers reach into the vectors Layout() returns, so they hold only while that table
  // stays unchanged.
  static const std::vector<const settings::FieldRef*> fields = [] {
    std::vector<const settings::FieldRef*> all;
    for (const settings::RecordLayout& record : settings::Layout())
      for (const settings::FieldRef& field : record.fields) all.push_back(&field);
    return all;
  }();
  return fields;
}

}  // namespace

SettingsValues::SettingsValues(const ProjectModel& model) {
  // The table's members take a model; nothing is written through them.
  ProjectModel& m = const_cast<ProjectModel&>(model);
  values_.reserve(Fields().size());
  for (const settings::FieldRef* field : Fields()) {
    const settings::Slot slot = field->at(m);
    // A field the reader skips is not part of the stored project.
    const bool stored = field->row->rule != settings::Rule::None && !std::holds_alternative<std::monostate>(slot);
    const bool chosen = field->row->chosen == nullptr || field->row->chosen(model, field->pos);
    // An entry is pushed even without a value; skipping it would shift every later index onto the
    // wrong field.
    values_.push_back(stored && chosen ? std::optional<Value>(ValueOf(*field->row, slot)) : std::nullopt);
  }
}

bool ChangeDroppedBy(const SettingsValues& before, const SettingsValues& now, const SettingsValues& after) {
  const std::size_t count = std::min({before.values_.size(), now.values_.size(), after.values_.size()});
  for (std::size_t k = 0; k < count; ++k) {
    // With before 5 and now 7, an after of 7 keeps the change, while 5 or 9 drops it. 5, 5, 9 does
    // not count, since nothing had changed by now.
    if (before.values_[k] != now.values_[k] && now.values_[k] != after.values_[k]) return true;
  }
  return false;
}

std::vector<std::string> Differences(const SettingsValues& a, const SettingsValues& b) {
  std::vector<std::string> found;
  const auto text = [](const std::optional<SettingsValues::Value>& value) { return value ? TextOf(*value) : "-"; };
  // A default-constructed object has no entries, so comparing with one gives an empty list.
  for (std::size_t k = 0; k < Fields().size() && k < a.values_.size() && k < b.values_.size(); ++k) {
    if (a.values_[k] == b.values_[k]) continue;
    const settings::FieldRef& field = *Fields()[k];
    found.push_back(settings::Expand(field.row->tag, *field.block, field.pos) + " " +
                    settings::Expand(field.row->label, *field.block, field.pos) + ": " + text(a.values_[k]) + " / " +
                    text(b.values_[k]));
  }
  return found;
}

}  // namespace veldrano
