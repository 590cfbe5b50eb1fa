#pragma once
// The editor settings files (BasicEDIT.ini, AsmEDIT.ini): what their keys
// hold, how a file is read into the shared tables and written back, and what
// a table drives in an editor (colour indexes, token-class styles, switches).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/project/model/editor_records.h"

namespace veldrano::editors {

enum class EditorTarget { Basic, Asm };

// "ASM" (exactly) is the assembler editor; every other kind the BASIC editor.
EditorTarget TargetOfKind(const std::string& editorKind);
// "BasicEDIT.ini" or "AsmEDIT.ini".
std::string SettingsFileName(EditorTarget target);
// Where the file is read from (the user copy first) and written to.
std::filesystem::path SettingsFileForRead(const std::filesystem::path& programFolder, EditorTarget target);
std::filesystem::path SettingsFileForWrite(const std::filesystem::path& programFolder, EditorTarget target);

// Which fields of an entry the options dialog shows.
enum class EntryFields { Color, ColorAndBack, ColorBackAndStyle };

// One display element: its name in the dialog's list and what its fields
// drive in the editor (-1: nothing).
struct ColorEntrySpec {
  const char* name;
  int foreColor;   // colour index set by fr
  int backColor;   // colour index set by bg
  int tokenClass;  // token class styled by fnt
  EntryFields fields;
};
const std::array<ColorEntrySpec, kEditorColorEntryCount>& ColorEntrySpecs();

// 1..4 come back unchanged, every other style is 0 (normal).
int32_t MapFontStyleIndex(int32_t style);

struct ColorAssignment {
  int index;
  int32_t color;
  bool operator==(const ColorAssignment&) const = default;
};
struct StyleAssignment {
  int tokenClass;
  int32_t style;
  bool operator==(const StyleAssignment&) const = default;
};
// What a table gives an editor: a colour for each index 0..30 and a style
// (mapped) for each token class 0..11, in the order of the entries.
std::vector<ColorAssignment> ColorAssignments(const EditorColorTable& table);
std::vector<StyleAssignment> StyleAssignments(const EditorColorTable& table);

// The font section as read; a key absent or not converting stays empty.
struct EditorFontSettings {
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> name;
  std::optional<int16_t> size;  // the point size rounded, halves to even
  std::optional<bool> strikethrough;
  std::optional<bool> underline;
};

// Reads a settings file into the shared tables: a key absent or not
// converting leaves its value (an absent file changes nothing). Returns the
// font section.
EditorFontSettings ReadEditorSettings(const std::filesystem::path& file, EditorColorTable& colors,
                                      EditorViewOptions& options);

// The options dialog's write: the colour keys of entries 0..17 (bg, fr, fnt),
// then the five options. false when the file could not be written.
bool WriteEditorSettings(const std::filesystem::path& file, const EditorColorTable& colors,
                         const EditorViewOptions& options);

// The view switches to set; empty leaves the editor's switch as it is.
struct ViewSwitches {
  std::optional<bool> whitespace;
  std::optional<bool> leftmargin;
  std::optional<bool> linenumber;
  std::optional<bool> selbounds;
  bool operator==(const ViewSwitches&) const = default;
};
// A load switches on what is 1 and only turns line numbering off (at 0).
ViewSwitches LoadedViewSwitches(const EditorViewOptions& options);
// The dialog's OK sets every switch: on for any value but 0.
ViewSwitches ChosenViewSwitches(const EditorViewOptions& options);

}  // namespace veldrano::editors
