#pragma once
// The settings store: texts that the program remembers between runs, kept in
// the user's QSettings under the application title and a section.
#include <stdexcept>
#include <string>

namespace veldrano::ui {

// A value that could not be written (the store's file is not writable).
class SettingsStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stored text, or `defaultValue` when the value is missing or empty.
std::string GetRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

// Writes the text; throws SettingsStoreError when the store refuses it.
void SaveRegSetting(const std::string& appTitle, const std::string& section, const std::string& key,
                    const std::string& value);

// The same for a path: the system's bytes, stored as the path's characters.
std::string GetRegPath(const std::string& appTitle, const std::string& section, const std::string& key,
                       const std::string& defaultPath);
void SaveRegPath(const std::string& appTitle, const std::string& section, const std::string& key,
                 const std::string& path);

}  // namespace veldrano::ui
