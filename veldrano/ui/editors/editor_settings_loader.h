#pragma once
// Brings the editor settings to a code editor: the loaders of both editor
// windows and the options dialog's OK go through here.
#include <filesystem>

#include "veldrano/editors/editor_settings.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::editors {

class CodeEditor;

// The 31 colours and 12 token-class styles of a table.
void ApplyEditorColors(const EditorColorTable& table, CodeEditor& editor);
void ApplyViewSwitches(const ViewSwitches& switches, CodeEditor& editor);

// Reads the editor's settings file into the model's shared tables and applies
// them (view switches, font, colours and styles), then removes the built-in
// key bindings the editors do without.
void LoadEditorSettings(ProjectModel& model, const std::filesystem::path& programFolder, EditorTarget target,
                        CodeEditor& editor);

// The folder the settings files are installed in: `programFolder`, or the
// running program's when that is empty.
std::filesystem::path SettingsFolder(const std::filesystem::path& programFolder);

}  // namespace veldrano::editors
