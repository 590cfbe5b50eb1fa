#pragma once
// The build-tree folder a test writes its programs in. The cases of one test
// program run side by side, each in a process of its own, so each case has a
// folder of its own below `area`, named after it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace veldrano::compiler::testing {

// `text` with everything but letters and digits made '_'.
inline std::string PlainFolderName(std::string text) {
  for (char& ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return text;
}

inline std::filesystem::path TestFolder(const std::string& area) {
  std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / area;
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    folder /= PlainFolderName(std::string(test->test_suite_name()) + "_" + test->name());
  return folder;
}

}  // namespace veldrano::compiler::testing
