#include "veldrano/ui/main/settings_store.h"

#include <QSettings>

#include "veldrano/ui/main/cp1252.h"

namespace veldrano::ui {

namespace {

QString ValueName(const std::string& section, const std::string& key) {
  return FromCp1252(section) + QLatin1Char('/') + FromCp1252(key);
}

}  // namespace

std::string GetRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, FromCp1252(appTitle));
  const QVariant stored = store.value(ValueName(section, key));
  std::string text = stored.isValid() ? ToCp1252(stored.toString()) : std::string();
  if (text.empty() && !defaultValue.empty()) return defaultValue;
  return text;
}

void SaveRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                    const std::string& value) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, FromCp1252(appTitle));
  store.setValue(ValueName(section, key), FromCp1252(value));
  store.sync();
  if (store.status() != QSettings::NoError) {
    throw SettingsStoreError("Failed to set registry value Key: '" + ToCp1252(store.fileName()) +
                             "',Section: 'Software\\" + appTitle + "\\" + section + "',Key: '" + key +
                             "' to value: '" + value + "'");
  }
}

}  // namespace veldrano::ui
