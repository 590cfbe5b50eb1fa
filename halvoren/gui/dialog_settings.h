#pragma once
// The dialog's choices and the settings file (TOVIN.INI, section HALVOREN)
// that keeps them between runs.
#include <filesystem>
#include <string>

namespace halvoren::gui {

struct DialogSettings {
  std::string sourceFile;
  int radix = 0;         // 0 Default, 1 Hexadecimal, 2 Decimal, 3 Octal
  int warningLevel = 0;  // 0 Default, 1 All Messages, 2 Warnings and Errors, 3 Errors Only
  int hexOutput = 0;     // 0 Default, 1 INHX8M, 2 INHX8S, 3 INHX32
  bool errorFile = true;
  bool listFile = true;
  bool xrefFile = false;
  bool objectFile = false;
  bool caseSensitive = true;
  bool enhancedMode = false;
  int macroExpansion = 0;  // 0 Default, 1 On, 2 Off
  std::string processor = "Default";
  int tabSize = 8;  // 1 to 20
  std::string extraOptions;
  int top = -1;  // -1: centred on the screen
  int left = -1;

  bool operator==(const DialogSettings&) const = default;
};

inline constexpr const char* kSettingsFileName = "TOVIN.INI";
inline constexpr const char* kSettingsSection = "HALVOREN";

// Reads the settings; a missing file, key or unreadable value gives the default.
DialogSettings LoadDialogSettings(const std::filesystem::path& file);

// Writes every key; false when the file cannot be written.
bool SaveDialogSettings(const std::filesystem::path& file, const DialogSettings& settings);

// Where TOVIN.INI is read from (the user's copy, else the one beside the
// program) and written to (always the user's configuration folder).
std::filesystem::path SettingsPathForRead();
std::filesystem::path SettingsPathForWrite();

}  // namespace halvoren::gui
