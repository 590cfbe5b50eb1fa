// Reader of the project settings file. Every record it can read is applied;
// a missing record, key or field, or a value that does not convert, leaves
// its setting as it was.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <unordered_map>
#include <vector>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_schema.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

// An item's "@"-separated fields, as views into the file's bytes.
using Fields = std::vector<std::string_view>;
using settings::Rule;
using settings::Slot;

template <typename T>
void StoreIf(const Slot& slot, const std::optional<T>& value) {
  if (value) settings::Store(slot, *value);
}

void ReadField(std::string_view text, Rule rule, const Slot& slot) {
  switch (rule) {
    case Rule::Text: settings::StoreText(slot, vb::Trim(text)); break;
    case Rule::KeyCode: settings::StoreText(slot, text == " " ? std::string(text) : vb::Trim(text)); break;
    case Rule::Byte: StoreIf(slot, LeadingByte(text)); break;
    case Rule::Integer: StoreIf(slot, LeadingInteger(text)); break;
    case Rule::Long: StoreIf(slot, LeadingLong(text)); break;
    case Rule::Real: settings::Store(slot, LeadingReal(text)); break;
    case Rule::StrictByte: StoreIf(slot, StrictByte(text)); break;
    case Rule::StrictInteger: StoreIf(slot, StrictInteger(text)); break;
    case Rule::Truth: StoreIf(slot, TruthFlag(text)); break;
    case Rule::Flag: settings::Store(slot, LeadingFlag(text)); break;
    case Rule::PositiveByte:
      if (LeadingReal(text) > 0) StoreIf(slot, LeadingByte(text));
      break;
    default: break;  // the older form's rules
  }
}

// What a record sets beside its own settings.
void AfterRecord(ProjectModel& m, const std::string& tag, const std::string& key) {
  if (tag == "INTERRUPT" && key == "Cek40") {
    for (int16_t v : m.InterruptEnabled)
      if (v == 1) m.AnyInterruptEnabled = true;
  } else if (tag == "INTERRUPT" && key == "Cek4p0") {
    for (int k = 0; k < kInterruptSources; ++k) {
      if (m.InterruptLowPriority[k] == 1) {
        m.AnyLowPriority = true;
        m.InterruptEnabled[k] = 1;
      }
      if (m.InterruptEnabled[k] == 1) m.AnyInterruptEnabled = true;
    }
  } else if (tag == "LCD" && key == "Opt2") {
    m.LcdNBit = m.LcdSettings.Opt2[0] != 0 ? 0 : 1;
  } else if (tag == "USBP") {
    UsbSettings& u = m.UsbSettings;
    for (std::size_t i = 1; i < kUsbEndpoints; ++i) {
      if (u.ReportBufferInput >= 0 && u.ReportBufferInput <= 255)
        u.BufferInput[i] = static_cast<uint8_t>(u.ReportBufferInput);
      if (u.ReportBufferOutput >= 0 && u.ReportBufferOutput <= 255)
        u.BufferOutput[i] = static_cast<uint8_t>(u.ReportBufferOutput);
    }
  }
}

void ReadRecord(ProjectModel& m, const settings::RecordLayout& record, const Fields& f) {
  std::size_t k = record.key.empty() ? 1 : 2;
  for (const settings::FieldRef& field : record.fields) {
    if (field.row->rule != Rule::None && k < f.size()) ReadField(f[k], field.row->rule, field.at(m));
    ++k;
  }
  for (const settings::FieldRef& field : record.fields) {
    if (!field.row->hasFallback) continue;
    const Slot slot = field.at(m);
    if (settings::NeedsFallback(slot)) settings::Assign(slot, field.row->fallback);
  }
  AfterRecord(m, record.tag, record.key);
}

struct Section {
  bool keyed = false;
  const settings::RecordLayout* unkeyed = nullptr;
  // A key may name several records (the ConfigVal keys of words 1 and 11):
  // the n-th record with that key goes to the n-th of them.
  std::unordered_map<std::string, std::vector<const settings::RecordLayout*>> keys;
};

using SectionTable = std::unordered_map<std::string, Section>;

const SectionTable& Sections() {
  static const SectionTable table = [] {
    SectionTable t;
    for (const settings::RecordLayout& record : settings::Layout()) {
      Section& s = t[record.tag];
      if (record.key.empty()) {
        s.unkeyed = &record;
      } else {
        s.keyed = true;
        s.keys[record.key].push_back(&record);
      }
    }
    return t;
  }();
  return table;
}

// Splits the file into items: a quoted item runs to the next double quote
// (the rest of its line up to a comma is dropped); any other item ends at a
// comma or the line end. Leading spaces are skipped.
class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : b_(bytes) {}

  // The next item, a view into the bytes.
  bool Next(std::string_view& item) {
    if (pos_ >= b_.size()) return false;
    while (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;
    if (pos_ < b_.size() && b_[pos_] == '"') {
      std::size_t close = b_.find('"', pos_ + 1);
      if (close == std::string_view::npos) close = b_.size();
      item = b_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      SkipToSeparator(false);
      return true;
    }
    std::size_t end = pos_;
    while (end < b_.size() && b_[end] != ',' && b_[end] != '\r' && b_[end] != '\n') ++end;
    item = b_.substr(pos_, end - pos_);
    pos_ = end;
    SkipToSeparator(true);
    return true;
  }

 private:
  // Moves past the comma or the line end that closes the item.
  void SkipToSeparator(bool atEnd) {
    if (!atEnd)
      while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n') ++pos_;
    if (pos_ >= b_.size()) return;
    if (b_[pos_] == ',') {
      ++pos_;
    } else if (b_[pos_] == '\r') {
      ++pos_;
      if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
    } else {
      ++pos_;
    }
  }

  std::string_view b_;
  std::size_t pos_ = 0;
};

// The item's first `count` fields at "@"; the rest of the item is never
// looked at, so an item of many "@" costs no more than the fields read.
Fields SplitAt(std::string_view item, std::size_t count) {
  Fields fields;
  std::size_t start = 0;
  while (fields.size() < count) {
    const std::size_t at = item.find('@', start);
    fields.push_back(item.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return fields;
}

// Fields of a record: the tag, the key when it has one, then its settings.
std::size_t FieldCount(const settings::RecordLayout& record) {
  return (record.key.empty() ? 1 : 2) + record.fields.size();
}

void ShowProcessor(const ProjectModel& m, ProjectObserver& observer) {
  observer.ShowProcessorStatus("Qor" + m.DeviceName + " OSC=" + FormatFrequency(m.OscillatorHz));
  observer.ShowProcessorName(m.DeviceName);
}

}  // namespace

void LoadProjectSettings(ProjectModel& model, bool onlyProcessor, ProjectObserver& observer) {
  model.InterruptListChanged = true;
  model.AnyInterruptEnabled = false;
  model.AnyLowPriority = false;

  std::error_code ec;
  const std::filesystem::path path = ProjectSettingsPath(model);
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (std::filesystem::is_regular_file(OldProjectSettingsPath(model), ec)) LoadOldProjectSettings(model, observer);
    return;
  }
  const auto bytes = common::ReadFileBytes(path);
  if (!bytes) return;  // unreadable: give up on the file

  const SectionTable& sections = Sections();
  std::unordered_map<std::string, std::size_t> occurrences;
  ItemReader reader(*bytes);
  std::string_view item;
  while (reader.Next(item)) {
    const Fields head = SplitAt(item, 2);
    const std::string tag = vb::Trim(head[0]);
    auto section = sections.find(tag);
    if (section == sections.end()) continue;
    if (!section->second.keyed) {
      const settings::RecordLayout& record = *section->second.unkeyed;
      ReadRecord(model, record, SplitAt(item, FieldCount(record)));
      continue;
    }
    if (head.size() < 2) continue;
    const std::string key = vb::Trim(head[1]);
    auto handlers = section->second.keys.find(key);
    if (handlers == section->second.keys.end()) continue;
    const auto& targets = handlers->second;
    std::size_t& seen = occurrences[tag + "@" + key];
    const settings::RecordLayout& record = *targets[std::min(seen, targets.size() - 1)];
    ReadRecord(model, record, SplitAt(item, FieldCount(record)));
    ++seen;
    if (tag == "GENERAL" && key == "MicroProc") {
      ShowProcessor(model, observer);
      if (onlyProcessor) return;
    }
  }
}

}  // namespace veldrano
