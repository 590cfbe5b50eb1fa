#pragma once
// The project settings file <name>.MPT.vdk: its writer and reader, and the
// reader of the older <name>.MPT.ini form.
#include <cstdint>
#include <filesystem>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/project_observer.h"

namespace veldrano {

// ProjectPath with ".vdk" or ".ini" appended.
std::filesystem::path ProjectSettingsPath(const ProjectModel& model);
std::filesystem::path ProjectSettingsPath(const std::string& projectPath);
std::filesystem::path OldProjectSettingsPath(const ProjectModel& model);

enum class SaveStatus { Saved, Refused, WriteFailed };

struct SettingsSaveResult {
  SaveStatus status = SaveStatus::Saved;
  std::string message;  // why the save failed
  bool ok() const { return status == SaveStatus::Saved; }
};

// The whole file text (1205 records, CR LF after each). When a text setting
// holds a character its record cannot carry (double quote, "@", line break),
// `offendingField` receives the setting's name.
std::string BuildProjectSettingsText(const ProjectModel& model, std::string* offendingField = nullptr);

// Writes the file through a temporary file and a rename. A setting that
// cannot be stored refuses the save: the message names it and is shown with
// `messages`; nothing is written. A failed write is returned, not shown.
SettingsSaveResult SaveProjectSettings(const ProjectModel& model, MessageBox& messages);

// Fills the model from the .vdk file, or from the older .ini file when only
// that exists. onlyProcessor stops after the processor record. Never fails.
void LoadProjectSettings(ProjectModel& model, bool onlyProcessor, ProjectObserver& observer);

// Reads the whole older INI form; a value that does not convert ends the
// read at that key (what was read stays).
void LoadOldProjectSettings(ProjectModel& model, ProjectObserver& observer);

}  // namespace veldrano
