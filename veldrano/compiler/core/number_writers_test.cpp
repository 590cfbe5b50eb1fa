// Every number of the generated program is written by AsmNumber. This search
// of the compiler's sources finds a number glued to its radix's mark by hand
// ("." + n, "0x" + digits, a "%X" format, vb::Hex) and allows only the
// writers listed below, each with what it writes.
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

const std::regex kHandWritten(R"re("\."\s*\+|0[xX]"\s*\+|"[^"]*%[0-9]*[xXdu][^"]*"|vb::Hex\()re");

struct Allowed {
  const char* file;      // under veldrano/compiler
  const char* fragment;  // a text of the line
  const char* writes;    // what the line writes
};

const Allowed kAllowed[] = {
    {"core/asm_numbers.cpp", "AsmForm::Decimal: return", "the writer itself"},
    {"core/asm_numbers.cpp", "vb::Hex(value)", "the writer itself"},
    {"core/asm_numbers.cpp", "3 - digits.size()", "the writer itself"},
    {"skeleton/interrupt_vectors.cpp", "AssemblerNumber(", "reads the origin's digits"},
    {"skeleton/skeleton_writer.cpp", "AssemblerNumber(", "reads the origin's digits"},
    {"skeleton/skeleton_writer.cpp", "%02d", "the date and time of the heading comment"},
    {"skeleton/config_words.cpp", "__CONFIG", "a configuration word and its address in their table's form"},
    {"skeleton/config_words.cpp", "does not fit in 16 bits", "a message, no program text"},
    {"skeleton/config_words.cpp", "vb::Hex(word.value & 0xFFFF)", "a configuration word in its table's form"},
    {"skeleton/register_definitions.cpp", "CBLOCK", "a register block's address"},
    {"skeleton/register_definitions.cpp", "vb::Hex(cell.Address)", "a register's address in a comment"},
    {"core/usb_buffer_symbols.cpp", "vb::Hex(base", "the USB buffers' addresses"},
    {"usb/hid_statement.cpp", "vb::Hex(", "a report's bytes and offsets"},
    {"glcd_fonts/builtin_fonts.cpp", "0x%02X", "a font table's rows"},
    {"peripherals/i2c_slave.cpp", "IC2devADDR", "the slave address, as a statement's operand"},
    {"expr/literal_constants.cpp", "vb::Hex(", "a constant's bytes in its own form"},
    {"expr/literal_constants.cpp", "\"0X\" + HexByte", "a constant's bytes in its own form"},
    {"statements/seven_segment_display.cpp", "vb::Hex(", "the display's segment bytes"},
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

TEST(NumberWriters, OnlyAsmNumberWritesANumberIntoTheProgram) {
  const fs::path root = fs::path(VELDRANO_SOURCE_DIR) / "veldrano" / "compiler";
  std::vector<std::string> found;
  std::set<const Allowed*> used;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || IsTestSource(path)) continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    const std::string file = fs::relative(path, root).generic_string();
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string code = line.substr(0, line.find("//"));
      if (std::regex_search(code, kHandWritten) && !IsAllowed(file, code, used))
        found.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
  }
  std::ostringstream list;
  for (const std::string& place : found) list << place << "\n";
  EXPECT_TRUE(found.empty()) << "numbers written outside AsmNumber:\n" << list.str();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const Allowed& a : kAllowed) EXPECT_TRUE(used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
