/*
 * Checks the search for data files and the split between installed and user settings. Environment
 * variables hold for the whole process, so the tests that set them unset them again, and the
 * folders they build carry the process number in their names.
 */
#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/profile_file.h"

namespace fs = std::filesystem;
using namespace common;

TEST(ProgramFolder, OverrideVariableWins) {
  ::setenv("VELDRANO_TEST_HOME", "/some/where", 1);
  EXPECT_EQ(ProgramFolder("VELDRANO_TEST_HOME"), fs::path("/some/where"));
  ::unsetenv("VELDRANO_TEST_HOME");
  // With the variable gone the folder of the test program itself is returned, which must exist.
  EXPECT_TRUE(fs::exists(ProgramFolder("VELDRANO_TEST_HOME")));
}

TEST(ProgramFolder, DataFileExactThenCaseBlind) {
  fs::path root = fs::temp_directory_path() / ("pf_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "Device");
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // search.
  std::ofstream(root / "Device" / "QORdevice.DEV") << "x";
  auto found = FindDataFile(root, "device/QorDevice.dev");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, root / "Device" / "QORdevice.DEV");
  EXPECT_FALSE(FindDataFile(root, "device/none.dev").has_value());
  fs::remove_all(root);
}

TEST(ProgramFolder, SettingsAreWrittenToTheUserFolderOnly) {
  const fs::path root = fs::temp_directory_path() / ("pf_settings_" + std::to_string(::getpid()));
  const fs::path program = root / "program", cfg = root / "config";
  fs::create_directories(program / "DEV_ini");
  ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  // The second name has a subfolder, which the write function must create below the user folder.
  for (const std::string name : {"BasicEDIT.ini", "DEV_ini/16F877A.ini"}) {
    std::ofstream(program / name) << "[Org]\nOrg_Start=0\n";
    EXPECT_EQ(SettingsFileForRead(program, "veldrano", name), program / name) << name;
    // A writable program folder is still only read: the user copy starts as its file.
    const fs::path w = SettingsFileForWrite(program, "veldrano", name);
    EXPECT_EQ(w, cfg / "veldrano" / name);
    EXPECT_EQ(ReadFileBytes(w), ReadFileBytes(program / name)) << name;
    // Changing the user copy makes it differ from the installed file, so the next two checks can
    // tell them apart.
    std::ofstream(w, std::ios::app) << "Org_Int=4\n";
    EXPECT_EQ(SettingsFileForRead(program, "veldrano", name), w) << name;
    EXPECT_EQ(ReadFileBytes(program / name), "[Org]\nOrg_Start=0\n") << name;
  }
  // No installed file: the user path, and nothing made up.
  const fs::path w = SettingsFileForWrite("/nonexistent-folder", "halvoren", "TOVIN.INI");
  EXPECT_EQ(w, cfg / "halvoren" / "TOVIN.INI");
  EXPECT_FALSE(fs::exists(w));
  ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(root);
}
