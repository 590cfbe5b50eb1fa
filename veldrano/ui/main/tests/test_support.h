#pragma once
// The test process's one application, a scratch folder and a settings store
// of its own.
#include <QSettings>

#include <filesystem>
#include <string>

#include "common/scratch_test_support.h"
#include "veldrano/ui/controls/test_app.h"

namespace veldrano::ui::testing {

using controls::testing::App;
using common::testing::ScratchFolder;

// Points the user-scope settings store at an empty folder.
inline std::filesystem::path FreshSettingsStore(const std::string& name) {
  App();
  const auto folder = ScratchFolder("store_" + name);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.string()));
  return folder;
}

inline std::filesystem::path DataFolder() { return VELDRANO_DATA_DIR; }

}  // namespace veldrano::ui::testing
