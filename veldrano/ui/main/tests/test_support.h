#pragma once
// The test process's one application, a scratch folder and a settings store
// of its own.
#include <QApplication>
#include <QSettings>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace veldrano::ui::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "veldrano_main_window_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// A fresh empty folder under the system's temporary folder, of this process
// alone (test runs of two build trees may share the temporary folder).
inline std::filesystem::path ScratchFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("veldrano_mainwin_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Points the user-scope settings store at an empty folder.
inline std::filesystem::path FreshSettingsStore(const std::string& name) {
  App();
  const auto folder = ScratchFolder("store_" + name);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.string()));
  return folder;
}

inline std::filesystem::path DataFolder() { return VELDRANO_DATA_DIR; }

}  // namespace veldrano::ui::testing
