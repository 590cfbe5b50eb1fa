#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace common;

TEST(ProgramFolder, OverrideVariableWins) {
  ::setenv("VELDRANO_TEST_HOME", "/some/where", 1);
  EXPECT_EQ(ProgramFolder("VELDRANO_TEST_HOME"), fs::path("/some/where"));
  ::unsetenv("VELDRANO_TEST_HOME");
  EXPECT_TRUE(fs::exists(ProgramFolder("VELDRANO_TEST_HOME")));
}

TEST(ProgramFolder, DataFileExactThenCaseBlind) {
  fs::path root = fs::temp_directory_path() / ("pf_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "Device");
  std::ofstream(root / "Device" / "QORdevice.DEV") << "x";
  auto found = FindDataFile(root, "device/QorDevice.dev");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, root / "Device" / "QORdevice.DEV");
  EXPECT_FALSE(FindDataFile(root, "device/none.dev").has_value());
  fs::remove_all(root);
}

TEST(ProgramFolder, SettingsFallBackToUserFolderWhenNotWritable) {
  fs::path cfg = fs::temp_directory_path() / ("xdg_" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  fs::path w = SettingsFileForWrite("/nonexistent-folder", "veldrano", "BasicEDIT.ini");
  EXPECT_EQ(w, cfg / "veldrano" / "BasicEDIT.ini");
  std::ofstream(w) << "[x]\n";
  EXPECT_EQ(SettingsFileForRead("/nonexistent-folder", "veldrano", "BasicEDIT.ini"), w);
  fs::remove_all(cfg);
}
