// Settings are read by one reader. This search of the compiler's sources
// finds a setting's text read as a number, or a number read from a setting
// written straight back as text, anywhere but in that reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace veldrano::compiler {
namespace {

namespace fs = std::filesystem;

const std::regex kSecondReader(R"(vb::Val\b)");
const std::regex kFormattedSetting(R"((vb::CStr|vb::Format|std::to_string|snprintf)\(.*SettingNumber\()");

bool IsTestSource(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.find("_test") != std::string::npos || name.find("test_support") != std::string::npos;
}

TEST(SettingReader, SettingsAreReadAndWrittenOnlyByTheReader) {
  const fs::path root = fs::path(VELDRANO_SOURCE_DIR) / "veldrano" / "compiler";
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || IsTestSource(path)) continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    const std::string file = fs::relative(path, root).generic_string();
    if (file == "core/setting_numbers.cpp") continue;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, kSecondReader) || std::regex_search(code, kFormattedSetting))
        found.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
  }
  std::ostringstream list;
  for (const std::string& place : found) list << place << "\n";
  EXPECT_TRUE(found.empty()) << "a setting read or written outside core/setting_numbers:\n" << list.str();
}

}  // namespace
}  // namespace veldrano::compiler
