/*
 * Loads and saves the colours, font and view options of the editors, and turns them into
 * assignments for the edit control. Three tables drive the work: kEntries lists the colour
 * entries, and the two key tables tie a key in the file to a struct field. Reading and writing
 * loop over the same key tables, so both sides agree on the names. Reading changes only the values
 * it finds in the file, so the caller has to fill in its defaults first.
 */
#include "veldrano/editors/editor_settings.h"

#include <algorithm>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/editors/language_definition.h"

namespace veldrano::editors {

namespace {

constexpr char kApp[] = "veldrano";

// Foreground and background numbers alternate from 4 on: class value 0 has 4 and 5, class value 3
// has 10 and 11.
constexpr int Fore(TokenClass c) { return 4 + 2 * static_cast<int>(c); }
constexpr int Back(TokenClass c) { return 5 + 2 * static_cast<int>(c); }
constexpr int Class(TokenClass c) { return static_cast<int>(c); }

constexpr auto kAll = EntryFields::ColorBackAndStyle;
constexpr auto kColor = EntryFields::Color;

// The position in this table is also the number in the saved keys and the index into an
// EditorColorTable, so moving or inserting an entry would give saved colours to the wrong one. A
// -1 means that the entry has no background or no token class.
const std::array<ColorEntrySpec, kEditorColorEntryCount> kEntries = {{
    {"Bookmarks", 2, 3, -1, EntryFields::ColorAndBack},
    {"Comments", Fore(TokenClass::Comment), Back(TokenClass::Comment), Class(TokenClass::Comment), kAll},
    {"Horizontal Divider Lines", 28, -1, -1, kColor},
    {"Vertical Divider Lines", 29, -1, -1, kColor},
    {"Highlighted Line", 30, -1, -1, kColor},
    {"Keywords", Fore(TokenClass::Keyword), Back(TokenClass::Keyword), Class(TokenClass::Keyword), kAll},
    {"Left Margin", 1, -1, -1, kColor},
    {"Line Numbers", Fore(TokenClass::LineNumber), Back(TokenClass::LineNumber), Class(TokenClass::LineNumber), kAll},
    {"Numbers", Fore(TokenClass::Number), Back(TokenClass::Number), Class(TokenClass::Number), kAll},
    {"Operators", Fore(TokenClass::Operator), Back(TokenClass::Operator), Class(TokenClass::Operator), kAll},
    {"Scope Keywords", Fore(TokenClass::ScopeKeyword), Back(TokenClass::ScopeKeyword), Class(TokenClass::ScopeKeyword),
     kAll},
    {"Strings", Fore(TokenClass::String), Back(TokenClass::String), Class(TokenClass::String), kAll},
    {"Special Registers", Fore(TokenClass::SpecialRegister), Back(TokenClass::SpecialRegister),
     Class(TokenClass::SpecialRegister), kAll},
    {"Work Registers", Fore(TokenClass::WorkRegister), Back(TokenClass::WorkRegister), Class(TokenClass::WorkRegister),
     kAll},
    {"Reservate Registers", Fore(TokenClass::ReservedRegister), Back(TokenClass::ReservedRegister),
     Class(TokenClass::ReservedRegister), kAll},
    {"Tag Text", Fore(TokenClass::TagText), Back(TokenClass::TagText), Class(TokenClass::TagText), kAll},
    {"Text", Fore(TokenClass::Text), Back(TokenClass::Text), Class(TokenClass::Text), kAll},
    {"Window", 0, -1, -1, kColor},
}};

// The option keys, with the field each one fills.
struct OptionKey {
  const char* key;
  // A pointer to member lets one loop read or write all the options, so a new option needs just
  // one more row.
  int16_t EditorViewOptions::*field;
};
constexpr OptionKey kOptionKeys[] = {
    {"highlight", &EditorViewOptions::highlight},   {"linenumber", &EditorViewOptions::linenumber},
    {"leftmargin", &EditorViewOptions::leftmargin}, {"whitespace", &EditorViewOptions::whitespace},
    {"selbounds", &EditorViewOptions::selbounds},
};

// The colour keys of an entry, with the field each one fills.
struct ColorKey {
  const char* suffix;
  int32_t EditorColorEntry::*field;
};
constexpr ColorKey kColorKeys[] = {
    {"bg", &EditorColorEntry::bg}, {"fr", &EditorColorEntry::fr}, {"fnt", &EditorColorEntry::fnt}};

// Entry 5 with the suffix "fr" gives "clr5fr", the foreground of "Keywords".
std::string ColorKeyName(int entry, const char* suffix) { return "clr" + std::to_string(entry) + suffix; }

std::optional<std::string> Value(const common::ProfileSnapshot& file, const char* section, const std::string& key) {
  // The profile calls give "" for an absent key; it converts to nothing.
  std::string value = file.GetString(section, key, "");
  // A key present without a value counts as absent, so the caller keeps what it had.
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<int16_t> PointSize(const std::string& text) {
  // Written with "." here; a "," from another number format reads the same.
  std::string dotted = text;
  // "8,25" becomes "8.25" before it is converted.
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return vb::CInt(std::string_view(dotted));
}

}  // namespace

EditorTarget TargetOfKind(const std::string& editorKind) {
  // The comparison is exact, so any other text, "asm" included, selects the BASIC editor.
  return editorKind == "ASM" ? EditorTarget::Asm : EditorTarget::Basic;
}

std::string SettingsFileName(EditorTarget target) {
  return target == EditorTarget::Asm ? "AsmEDIT.ini" : "BasicEDIT.ini";
}

std::filesystem::path SettingsFileForRead(const std::filesystem::path& programFolder, EditorTarget target) {
  return common::SettingsFileForRead(programFolder, kApp, SettingsFileName(target));
}

// The paths for reading and writing come from separate lookups, so a caller must not use one in
// place of the other.
std::filesystem::path SettingsFileForWrite(const std::filesystem::path& programFolder, EditorTarget target) {
  return common::SettingsFileForWrite(programFolder, kApp, SettingsFileName(target));
}

const std::array<ColorEntrySpec, kEditorColorEntryCount>& ColorEntrySpecs() { return kEntries; }

// The saved style is a free number, so anything outside 1 to 4 falls back to 0: 3 stays 3, while 7
// and -1 become 0.
int32_t MapFontStyleIndex(int32_t style) { return style >= 1 && style <= 4 ? style : 0; }

std::vector<ColorAssignment> ColorAssignments(const EditorColorTable& table) {
  std::vector<ColorAssignment> out;
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    out.push_back({kEntries[i].foreColor, table[i].fr});
    // Entries without a background give one assignment: "Window" adds only colour 0, while
    // "Bookmarks" adds colours 2 and 3.
    if (kEntries[i].backColor >= 0) out.push_back({kEntries[i].backColor, table[i].bg});
  }
  return out;
}

std::vector<StyleAssignment> StyleAssignments(const EditorColorTable& table) {
  std::vector<StyleAssignment> out;
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    // Entries such as the divider lines have no token class and so no style to set.
    if (kEntries[i].tokenClass >= 0) out.push_back({kEntries[i].tokenClass, MapFontStyleIndex(table[i].fnt)});
  }
  return out;
}

// Changes colors and options in place but returns the font as a new value, whose fields stay unset
// where the file has nothing usable.
EditorFontSettings ReadEditorSettings(const std::filesystem::path& file, EditorColorTable& colors,
                                      EditorViewOptions& options) {
  const common::ProfileSnapshot ini = common::ProfileSnapshot::Load(file);
  for (const OptionKey& o : kOptionKeys) {
    if (const auto text = Value(ini, "options", o.key)) {
      // Text that does not convert leaves the field as it was, so one bad value does not disturb
      // the others. The member access in o.field binds first, and .* then applies it to options.
      if (const auto value = vb::CInt(std::string_view(*text))) options.*o.field = *value;
    }
  }
  EditorFontSettings font;
  // Gives three outcomes: true, false, or unset for a key that is missing or unreadable, so the
  // caller can tell "off" from "not saved".
  auto flag = [&ini](const char* key) -> std::optional<bool> {
    const auto text = Value(ini, "font", key);
    return text ? vb::CBool(*text) : std::nullopt;
  };
  font.bold = flag("bold");
  font.italic = flag("italic");
  font.name = Value(ini, "font", "name");
  if (const auto text = Value(ini, "font", "size")) font.size = PointSize(*text);
  font.strikethrough = flag("strikethrough");
  font.underline = flag("underline");
  for (int i = 0; i < kEditorColorEntryCount; ++i) {
    for (const ColorKey& k : kColorKeys) {
      if (const auto text = Value(ini, "Colors", ColorKeyName(i, k.suffix))) {
        if (const auto value = vb::CLng(std::string_view(*text))) colors[static_cast<std::size_t>(i)].*k.field = *value;
      }
    }
  }
  return font;
}

// Stops at the first value that cannot be written and returns false; the values before it stay in
// the file. The font is not saved here.
bool WriteEditorSettings(const std::filesystem::path& file, const EditorColorTable& colors,
                         const EditorViewOptions& options) {
  for (int i = 0; i < kEditorColorEntryCount; ++i) {
    for (const ColorKey& k : kColorKeys) {
      const int32_t value = colors[static_cast<std::size_t>(i)].*k.field;
      if (!common::WriteProfileString(file, "Colors", ColorKeyName(i, k.suffix), std::to_string(value))) return false;
    }
  }
  for (const OptionKey& o : kOptionKeys) {
    if (!common::WriteProfileString(file, "Options", o.key, std::to_string(options.*o.field))) return false;
  }
  return true;
}

// Applies only the exact values tested here, on top of the defaults of ViewSwitches. Line numbers
// are switched off by 0, the other three are switched on by 1, and a value such as 2 changes
// nothing.
ViewSwitches LoadedViewSwitches(const EditorViewOptions& options) {
  ViewSwitches s;
  if (options.whitespace == 1) s.whitespace = true;
  if (options.leftmargin == 1) s.leftmargin = true;
  if (options.linenumber == 0) s.linenumber = false;
  if (options.selbounds == 1) s.selbounds = true;
  return s;
}

ViewSwitches ChosenViewSwitches(const EditorViewOptions& options) {
  // Takes any value but 0 as on, so a whitespace of 2 is on here, while LoadedViewSwitches would
  // keep the default. The values are placed by position and have to follow the member order of
  // ViewSwitches.
  return {options.whitespace != 0, options.leftmargin != 0, options.linenumber != 0, options.selbounds != 0};
}

}  // namespace veldrano::editors
