// The compiler reads a literal once, in the tokenizer. This search of the
// compiler's sources finds every call that turns text into a number outside
// it and allows only those whose text is no operand: values of the project's
// settings, device names and generated assembler lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace veldrano::compiler {
namespace {

namespace fs = std::filesystem;

// Calls that convert text to a number.
const std::regex kConversion(
    R"(vb::(Val|CInt|CLng|CDbl)\b|\bLenient\w*\(|\bStrict(Int|Long|Number)\(|\bParseLiteralValue\(|)"
    R"(\bModuleText\(|\bNumberOperandValue\(|\bByteArgument\(|std::sto(i|l|ll|ul|d)\b|\bstrto(l|ll|ul|d)\b)");

struct Allowed {
  const char* file;      // under veldrano/compiler
  const char* fragment;  // a text of the line
  const char* converts;  // what the text is
};

const Allowed kAllowed[] = {
    {"skeleton/lcd_setup.cpp", "LcdLineAddress", "the LCD page's line address, already read"},
    {"peripherals/pwm_timer2.cpp", "*oscillator", "the oscillator, already read"},
    {"skeleton/usart_setup.cpp", "name.substr(start)", "the bit number in a device pin's name"},
    {"peripherals/soft_pwm.cpp", "periodMicroseconds", "the period already read, in steps"},
    {"peripherals/soft_pwm.cpp", "*step", "the period already read, in steps"},
    {"core/setting_numbers.cpp", "vb::Val(text)", "the settings' texts, read as the sheet reads them"},
    {"core/setting_numbers.cpp", "vb::CDbl(text)", "the settings' texts, whole numbers only"},
    {"expr/cycle_time.cpp", "vb::CLng(value)", "a frequency already read"},
    {"statements/seven_segment_display.cpp", "oscillatorHz", "the oscillator of the settings"},
};

bool IsTestSource(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.find("_test") != std::string::npos || name.find("test_support") != std::string::npos;
}

bool IsAllowed(const std::string& file, const std::string& line, std::set<const Allowed*>& used) {
  for (const Allowed& a : kAllowed) {
    if (file == a.file && line.find(a.fragment) != std::string::npos) {
      used.insert(&a);
      return true;
    }
  }
  return false;
}

TEST(NumberConversions, OnlyTheTokenizerConvertsOperandText) {
  const fs::path root = fs::path(VELDRANO_SOURCE_DIR) / "veldrano" / "compiler";
  std::vector<std::string> found;
  std::set<const Allowed*> used;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || IsTestSource(path)) continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    const std::string file = fs::relative(path, root).generic_string();
    if (file == "core/token_literals.cpp") continue;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, kConversion) && !IsAllowed(file, code, used))
        found.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
  }
  std::ostringstream list;
  for (const std::string& place : found) list << place << "\n";
  EXPECT_TRUE(found.empty()) << "text converted to a number outside the tokenizer:\n" << list.str();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const Allowed& a : kAllowed) EXPECT_TRUE(used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
