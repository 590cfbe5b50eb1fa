/*
 * Moves the dialog's settings between a DialogSettings and a profile file, driven by one table
 * that ties each key to a member. Loading and saving both walk that table, and the type of the
 * member decides how its text is read or written: as plain text, as ON/OFF or as a decimal number.
 * A new setting therefore needs a member and a table row, but no new code in either function.
 */
#include "dialog_settings.h"

#include <charconv>
#include <climits>
#include <variant>

#include "common/profile_file.h"
#include "common/program_folder.h"

namespace halvoren::gui {
namespace {

// Texts are read with a 250-character buffer, which holds 249 characters.
constexpr std::size_t kTextLimit = 249;

using Field = std::variant<std::string DialogSettings::*, int DialogSettings::*, bool DialogSettings::*>;

// The member's type inside field picks the treatment; low and high are looked at for int members
// alone, so text and on/off rows leave them out.
struct SettingKey {
  const char* key;
  Field field;
  int low = 0;  // accepted range of a number
  int high = 0;
};

// In the order they are written.
const SettingKey kKeys[] = {
    {"SourceFile", &DialogSettings::sourceFile},
    {"Radix", &DialogSettings::radix, 0, 3},
    {"WarningLevel", &DialogSettings::warningLevel, 0, 3},
    {"HexOutput", &DialogSettings::hexOutput, 0, 3},
    {"ErrorFile", &DialogSettings::errorFile},
    {"ListFile", &DialogSettings::listFile},
    {"XrefFile", &DialogSettings::xrefFile},
    {"ObjectFile", &DialogSettings::objectFile},
    {"CaseSensitive", &DialogSettings::caseSensitive},
    {"EnhancedMode", &DialogSettings::enhancedMode},
    {"MacroExpansion", &DialogSettings::macroExpansion, 0, 2},
    {"Processor", &DialogSettings::processor},
    {"TabSize", &DialogSettings::tabSize, 1, 20},
    {"ExtraOptions", &DialogSettings::extraOptions},
    {"Top", &DialogSettings::top, INT_MIN, INT_MAX},
    {"Left", &DialogSettings::left, INT_MIN, INT_MAX},
};

// The whole text as a decimal number (optional sign); nothing else accepted.
bool ReadWholeNumber(const std::string& text, int& value) {
  // from_chars accepts a minus but no plus, so a leading plus is stepped over first. With "2x" it
  // stops at the x, end falls short of last and the text is refused; a number too big for an int
  // is refused through ec.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

DialogSettings LoadDialogSettings(const std::filesystem::path& file) {
  DialogSettings s;
  const DialogSettings defaults;
  for (const SettingKey& k : kKeys) {
    // The lambda is compiled once for each member type in Field, and if constexpr keeps just the
    // branch that fits that type.
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            std::string text = common::GetProfileString(file, kSettingsSection, k.key, defaults.*member);
            if (text.size() > kTextLimit) text.resize(kTextLimit);
            s.*member = text;
          } else if constexpr (std::is_same_v<T, bool>) {
            const std::string text = common::GetProfileString(file, kSettingsSection, k.key, OnOff(defaults.*member));
            // The comparison is exact, so "on" or "1" in the file switches the setting off, even
            // where the default is on.
            s.*member = text == "ON";
          } else {
            const std::string text = common::GetProfileString(file, kSettingsSection, k.key,
                                                              std::to_string(defaults.*member));
            int value = 0;
            // A number outside the range falls back to the default, not to the nearest limit:
            // TabSize=0 gives 8, not 1.
            s.*member = ReadWholeNumber(text, value) && value >= k.low && value <= k.high ? value : defaults.*member;
          }
        },
        k.field);
  }
  return s;
}

bool SaveDialogSettings(const std::filesystem::path& file, const DialogSettings& s) {
  for (const SettingKey& k : kKeys) {
    const std::string text = std::visit(
        [&](auto member) -> std::string {
          using T = std::remove_cvref_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, std::string>) return s.*member;
          else if constexpr (std::is_same_v<T, bool>) return OnOff(s.*member);
          else return std::to_string(s.*member);
        },
        k.field);
    // The first failure ends the loop after earlier keys have been handed over, so false does not
    // promise an unchanged file.
    if (!common::WriteProfileString(file, kSettingsSection, k.key, text)) return false;
  }
  return true;
}

std::filesystem::path SettingsPathForRead() {
  return common::SettingsFileForRead(common::ProgramFolder("HALVOREN_HOME"), "halvoren", kSettingsFileName);
}

std::filesystem::path SettingsPathForWrite() {
  return common::SettingsFileForWrite(common::ProgramFolder("HALVOREN_HOME"), "halvoren", kSettingsFileName);
}

}  // namespace halvoren::gui
