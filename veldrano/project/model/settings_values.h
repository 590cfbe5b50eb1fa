#pragma once
// A project's settings as values, for telling a change from a look: every
// value the settings file stores and reads back, numbers as numbers and texts
// as texts. A value the program derives from others (the interrupt flag bits
// and handler names, a timer's clock on the instruction clock) is left out.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace veldrano {

class SettingsValues {
 public:
  using Value = std::variant<double, std::string>;

  explicit SettingsValues(const ProjectModel& model);
  SettingsValues() = default;

  friend bool operator==(const SettingsValues& a, const SettingsValues& b) { return a.values_ == b.values_; }

  // A setting changed from `before` to `now` that `after` would change again:
  // a change made since `before` that `after` drops.
  friend bool ChangeDroppedBy(const SettingsValues& before, const SettingsValues& now, const SettingsValues& after);

  // The settings whose values differ, each as "<record> <setting>: <a> / <b>".
  friend std::vector<std::string> Differences(const SettingsValues& a, const SettingsValues& b);

 private:
  // One entry for every field of the file, in its order; none where the
  // field holds no choice.
  std::vector<std::optional<Value>> values_;
};

}  // namespace veldrano
