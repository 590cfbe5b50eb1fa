// Writer of the project settings file: one quoted record a line, fields
// joined by "@", in the order of the settings table.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "common/profile_file.h"
#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/model/settings_schema.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano {
namespace {

// Builds the records; remembers the first text that a record cannot carry.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}

  void Begin(const char* tag) {
    out_ += '"';
    out_ += tag;
  }
  void Begin(const char* tag, const std::string& key) {
    Begin(tag);
    Raw(key);
  }
  void End() { out_ += "\"\r\n"; }

  // A stored text, unchanged.
  void Text(const std::string& value, const std::string& label) {
    if (offending_.empty() && value.find_first_of("\"@\r\n") != std::string::npos) offending_ = label;
    Raw(value);
  }
  // Decimal, "-" before a negative value, no blank.
  void Number(double value) { Raw(vb::CStr(value)); }
  // As Number, with one blank before a value of zero or above; "." whatever
  // the locale's decimal separator.
  void BlankNumber(double value) {
    std::string text = vb::Str(value);
    std::replace(text.begin(), text.end(), ',', '.');
    Raw(text);
  }
  void Truth(bool value) { Raw(value ? "True" : "False"); }
  // A field left empty at the end of the record.
  void TrailingSeparator() { out_ += '@'; }

  const std::string& offending() const { return offending_; }

 private:
  void Raw(const std::string& field) {
    out_ += '@';
    out_ += field;
  }

  std::string& out_;
  std::string offending_;
};

// A flag is a number in the file: -1 true, 0 false.
double NumberOf(const settings::Slot& slot) {
  return std::visit(
      [](auto target) -> double {
        if constexpr (std::is_same_v<decltype(target), std::monostate> ||
                      std::is_same_v<decltype(target), std::string*>)
          return 0;
        else if constexpr (std::is_same_v<decltype(target), bool*>)
          return *target ? -1 : 0;
        else
          return static_cast<double>(*target);
      },
      slot);
}

void WriteField(RecordWriter& w, const settings::FieldRef& field, ProjectModel& m) {
  using settings::Form;
  const settings::Slot slot = field.at(m);
  switch (field.row->form) {
    case Form::Text:
      w.Text(*std::get<std::string*>(slot), settings::Expand(field.row->label, *field.block, field.pos));
      break;
    case Form::Number:
      w.Number(NumberOf(slot));
      break;
    case Form::BlankNumber:
      w.BlankNumber(NumberOf(slot));
      break;
    case Form::Truth:
      w.Truth(NumberOf(slot) != 0);
      break;
    case Form::Empty:
      w.TrailingSeparator();
      break;
    case Form::None:
      break;
  }
}

}  // namespace

std::filesystem::path ProjectSettingsPath(const ProjectModel& model) { return ProjectSettingsPath(model.ProjectPath); }

std::filesystem::path ProjectSettingsPath(const std::string& projectPath) {
  return std::filesystem::path(projectPath + ".vdk");
}

std::filesystem::path OldProjectSettingsPath(const ProjectModel& model) {
  return std::filesystem::path(model.ProjectPath + ".ini");
}

std::string BuildProjectSettingsText(const ProjectModel& m, std::string* offendingField) {
  std::string out;
  out.reserve(40000);
  RecordWriter w(out);
  // The writer only reads the settings; the table's members take a model.
  ProjectModel& model = const_cast<ProjectModel&>(m);
  for (const settings::RecordLayout& record : settings::Layout()) {
    if (record.key.empty())
      w.Begin(record.tag.c_str());
    else
      w.Begin(record.tag.c_str(), record.key);
    for (const settings::FieldRef& field : record.fields) WriteField(w, field, model);
    w.End();
  }
  if (offendingField != nullptr) *offendingField = w.offending();
  return out;
}

SettingsSaveResult SaveProjectSettings(const ProjectModel& model, MessageBox& messages) {
  std::string offending;
  const std::string text = BuildProjectSettingsText(model, &offending);
  if (!offending.empty()) {
    SettingsSaveResult refused{SaveStatus::Refused,
                       "The setting " + offending +
                           " holds a double quote, an \"@\" or a line break, which the project "
                           "settings file cannot store. The settings were not saved."};
    messages.Show(refused.message, LoadText(259), MessageIcon::Critical, MessageButtons::Ok);
    return refused;
  }
  const std::filesystem::path path = ProjectSettingsPath(model);
  if (model.ProjectPath.empty() || !common::WriteFileAtomically(path, text))
    return {SaveStatus::WriteFailed, "The project settings file " + PathAsText(path.string()) + " cannot be written."};
  return {};
}

}  // namespace veldrano
