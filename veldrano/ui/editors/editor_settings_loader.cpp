/*
 * Carries settings from a file, through the model's shared tables, into a live editor.
 * LoadEditorSettings runs the whole sequence, while ApplyEditorColors and ApplyViewSwitches also
 * serve callers that already hold the values. Font fields and view switches are optional, and an
 * empty one leaves the editor as it is. Removing key bindings goes through EditorGlobals and so
 * reaches beyond the editor being loaded.
 */
#include "veldrano/ui/editors/editor_settings_loader.h"

#include <array>

#include "common/program_folder.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_key_bindings.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {

namespace {

// The built-in commands whose keys the editors leave to the main window.
constexpr std::array<int, 7> kUnboundCommands = {cmd::kLineTranspose, cmd::kLineCut,   cmd::kLineDuplicate,
                                                 cmd::kLowerCase,     cmd::kUpperCase, cmd::kLineDelete,
                                                 cmd::kLineCopy};

// Starts from the editor's current font, so a missing field keeps its present value. A size of 0
// or less is ignored too, because QFont accepts only positive point sizes.
void ApplyFont(const EditorFontSettings& settings, CodeEditor& editor) {
  QFont font = editor.EditorFont();
  if (settings.bold) font.setBold(*settings.bold);
  if (settings.italic) font.setItalic(*settings.italic);
  if (settings.name) font.setFamily(DecodeWindows1252(*settings.name));
  if (settings.size && *settings.size > 0) font.setPointSize(*settings.size);
  if (settings.strikethrough) font.setStrikeOut(*settings.strikethrough);
  if (settings.underline) font.setUnderline(*settings.underline);
  editor.SetEditorFont(font);
}

void RemoveKeyBindings() {
  for (const int command : kUnboundCommands) {
    // Counts down because a removal may move later bindings to lower indexes. With three bindings
    // it takes 2, 1, 0, and each index is still valid when used. On a later load the count is 0
    // and the loop does nothing.
    for (int j = EditorGlobals::EditorKeyBindingCount(command) - 1; j >= 0; --j) {
      EditorGlobals::EditorRemoveKeyBinding(EditorGlobals::EditorKeyBindingAt(command, j));
    }
  }
}

}  // namespace

void ApplyEditorColors(const EditorColorTable& table, CodeEditor& editor) {
  for (const ColorAssignment& a : ColorAssignments(table)) editor.EditorSetColor(a.index, a.color);
  for (const StyleAssignment& s : StyleAssignments(table)) editor.EditorSetFontStyle(s.tokenClass, s.style);
}

void ApplyViewSwitches(const ViewSwitches& switches, CodeEditor& editor) {
  if (switches.whitespace) editor.EditorShowWhitespace(*switches.whitespace);
  if (switches.leftmargin) editor.EditorLeftMargin(*switches.leftmargin);
  if (switches.linenumber) editor.EditorLineNumbering(*switches.linenumber);
  if (switches.selbounds) editor.EditorSelBounds(*switches.selbounds);
}

void LoadEditorSettings(ProjectModel& model, const std::filesystem::path& programFolder, EditorTarget target,
                        CodeEditor& editor) {
  // Has to come first: the switches and colours applied below are taken from the tables it fills.
  // The font settings alone come back as the result.
  const EditorFontSettings font = ReadEditorSettings(SettingsFileForRead(SettingsFolder(programFolder), target),
                                                     model.EditorColorTable, model.EditorViewOptions);
  ApplyFont(font, editor);
  ApplyViewSwitches(LoadedViewSwitches(model.EditorViewOptions), editor);
  ApplyEditorColors(model.EditorColorTable, editor);
  RemoveKeyBindings();
}

std::filesystem::path SettingsFolder(const std::filesystem::path& programFolder) {
  return programFolder.empty() ? common::ProgramFolder("VELDRANO_HOME") : programFolder;
}

}  // namespace veldrano::editors
