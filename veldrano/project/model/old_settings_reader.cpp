// Reader of the older INI form of the project settings. Keys are read one by
// one in the order the settings table gives them; the first value that does
// not convert ends the read.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <variant>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_schema.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

// A value that does not convert: the read stops there.
struct StopReading {};

template <typename T>
T Required(std::optional<T> value) {
  if (!value) throw StopReading{};
  return *value;
}

using settings::Rule;
using settings::Slot;

// The older form's sections in the order they are read.
const char* const kOldSections[] = {"GENERAL", "OWire",  "gp2",   "TIMERS", "OSC",  "INTERRUPT", "DISPLAY", "MOTOR",
                                    "PINOUT",  "KEYBOARD", "LCD", "RC5",    "53200", "RS232",    "PWM",     "EPWM",
                                    "COUNT",   "VREF",   "COMP",  "SSP",    "GLcd", "Matrix",    "USB"};

// One key of the older form, with the setting it fills.
struct OldStep {
  std::string section;
  std::string key;
  settings::FieldRef field;
};

// The table's older keys in read order: by section, then by unit; the rows of
// a unit are read together, position by position and element by element.
const std::vector<OldStep>& OldSteps() {
  static const std::vector<OldStep> steps = [] {
    struct Sorted {
      std::array<int, 7> order;
      OldStep step;
    };
    std::vector<Sorted> all;
    int index = 0;
    for (const settings::SettingsBlock& block : settings::Schema())
      for (const settings::SettingRow& row : block.rows) {
        ++index;
        if (row.oldKey.empty()) continue;
        for (int a = 0; a < block.outer; ++a)
          for (int b = 0; b < block.inner; ++b)
            for (int i = row.from; i < row.to; ++i) {
              const settings::Pos p{a, b, i};
              const std::string section = block.oldSection.empty() ? row.tag : block.oldSection;
              const auto at = std::find(std::begin(kOldSections), std::end(kOldSections), section);
              const int place = static_cast<int>(at - std::begin(kOldSections));
              all.push_back({{place, row.oldUnit, a, b, i, row.oldSub, index},
                             {section, settings::Expand(row.oldKey, block, p), {&block, &row, p}}});
            }
      }
    std::sort(all.begin(), all.end(), [](const Sorted& x, const Sorted& y) { return x.order < y.order; });
    std::vector<OldStep> result;
    for (Sorted& s : all) result.push_back(std::move(s.step));
    return result;
  }();
  return steps;
}

void ShowProcessor(const ProjectModel& m, ProjectObserver& observer) {
  observer.ShowProcessorStatus("Qor" + m.DeviceName + " OSC=" + FormatFrequency(m.OscillatorHz));
  observer.ShowProcessorName(m.DeviceName);
}

double FallbackOf(const settings::SettingRow& row) { return std::strtod(row.fallback.c_str(), nullptr); }

// Reads one key by the row's older rule.
void ReadStep(const common::ProfileSnapshot& profile, const OldStep& step, ProjectModel& m) {
  const settings::SettingRow& row = *step.field.row;
  const Slot slot = step.field.at(m);
  if (std::holds_alternative<std::monostate>(slot)) return;  // no such setting at this position
  std::string absent = row.oldAbsent;
  if (absent == "QOR{DeviceName}") absent = "QOR" + m.DeviceName;
  const std::string text = profile.GetString(step.section, step.key, absent);
  switch (row.oldRule) {
    case Rule::Text: settings::StoreText(slot, text); break;
    case Rule::TextOrFallback: settings::StoreText(slot, text.empty() ? row.fallback : text); break;
    case Rule::Byte: settings::Store(slot, Required(LeadingByte(text))); break;
    case Rule::Integer: settings::Store(slot, Required(LeadingInteger(text))); break;
    case Rule::Long: settings::Store(slot, Required(LeadingLong(text))); break;
    case Rule::Real: settings::Store(slot, LeadingReal(text)); break;
    case Rule::StrictByte: settings::Store(slot, Required(StrictByte(text))); break;
    case Rule::StrictInteger: settings::Store(slot, Required(StrictInteger(text))); break;
    case Rule::Truth: settings::Store(slot, Required(TruthFlag(text))); break;
    case Rule::Flag: settings::Store(slot, LeadingFlag(text)); break;
    case Rule::RealIfPositive:
      settings::Store(slot, LeadingReal(text) > 0 ? Required(vb::CDbl(text)) : FallbackOf(row));
      break;
    case Rule::IntegerIfPositive:
      settings::Store(slot, LeadingReal(text) > 0 ? Required(LeadingInteger(text)) : FallbackOf(row));
      break;
    default: break;
  }
}

// What a key sets beside its own setting.
void AfterStep(const OldStep& step, ProjectModel& m, ProjectObserver& observer) {
  const int i = step.field.pos.i;
  if (step.key == "MicroProc") {
    ShowProcessor(m, observer);
  } else if (step.section == "INTERRUPT" && step.key.rfind("Cek4C", 0) == 0) {
    if (m.InterruptLowPriority[i] == 1) {
      m.AnyLowPriority = true;
      m.InterruptEnabled[i] = 1;
    }
    if (m.InterruptEnabled[i] == 1) m.AnyInterruptEnabled = true;
  } else if (step.key == "Opt21") {
    m.LcdNBit = m.LcdSettings.Opt2[0] != 0 ? 0 : 1;
  }
}

}  // namespace

void LoadOldProjectSettings(ProjectModel& model, ProjectObserver& observer) {
  model.InterruptListChanged = true;
  const common::ProfileSnapshot profile = common::ProfileSnapshot::Load(OldProjectSettingsPath(model));
  std::string section;
  try {
    for (const OldStep& step : OldSteps()) {
      if (step.section != section && step.section == "INTERRUPT") {
        model.AnyInterruptEnabled = false;
        model.AnyLowPriority = false;
      }
      section = step.section;
      ReadStep(profile, step, model);
      AfterStep(step, model, observer);
    }
  } catch (const StopReading&) {
    // What was read so far stays; later settings keep their values.
  }
}

}  // namespace veldrano
