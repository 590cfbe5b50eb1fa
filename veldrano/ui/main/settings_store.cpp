/*
 * Reads and writes single values in the user's native QSettings. Texts and paths share Stored and
 * Store and differ in the conversion around them: code page 1252 for texts, the path helpers for
 * paths. Each call opens its own QSettings, so nothing is held here between calls.
 */
#include "veldrano/ui/main/settings_store.h"

#include <QSettings>

#include "veldrano/base/path_text.h"

#include "veldrano/ui/editors/system_path.h"
#include "veldrano/ui/main/cp1252.h"

namespace veldrano::ui {

namespace {

// QSettings takes the slash as its group separator: section "Main" and key "Size" give
// "Main/Size".
QString ValueName(const std::string& section, const std::string& key) {
  return FromCp1252(section) + QLatin1Char('/') + FromCp1252(key);
}

// A missing value comes back as a null string, which the readers treat like a stored empty one.
QString Stored(const std::string& appTitle, const std::string& section, const std::string& key) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, FromCp1252(appTitle));
  const QVariant stored = store.value(ValueName(section, key));
  return stored.isValid() ? stored.toString() : QString();
}

// `shown`: the value as the error message names it.
void Store(const std::string& appTitle, const std::string& section, const std::string& key, const QString& value,
           const std::string& shown) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, FromCp1252(appTitle));
  store.setValue(ValueName(section, key), value);
  // setValue() alone may only change the cached value. sync() forces the write, so that status()
  // can report a failure while there is still a caller to throw to.
  store.sync();
  if (store.status() != QSettings::NoError) {
    throw SettingsStoreError("Failed to set registry value Key: '" + ToCp1252(store.fileName()) +
                             "',Section: 'Software\\" + appTitle + "\\" + section + "',Key: '" + key +
                             "' to value: '" + shown + "'");
  }
}

}  // namespace

std::string GetRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  std::string text = ToCp1252(Stored(appTitle, section, key));
  // A text saved as empty does not read back as empty when a default is given: with the default
  // "A" the result is "A".
  if (text.empty() && !defaultValue.empty()) return defaultValue;
  return text;
}

void SaveRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                    const std::string& value) {
  Store(appTitle, section, key, FromCp1252(value), value);
}

std::string GetRegPath(const std::string& appTitle, const std::string& section, const std::string& key,
                       const std::string& defaultPath) {
  std::string path = editors::PathFromQt(Stored(appTitle, section, key));
  if (path.empty() && !defaultPath.empty()) return defaultPath;
  return path;
}

void SaveRegPath(const std::string& appTitle, const std::string& section, const std::string& key,
                 const std::string& path) {
  // The two forms of the path serve different ends: the first is stored, the second appears only
  // in the error message.
  Store(appTitle, section, key, editors::PathToQt(path), PathAsText(path));
}

}  // namespace veldrano::ui
