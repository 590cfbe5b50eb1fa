// Settings are read by one reader. This search of the compiler's sources
// finds a text read as a number by any reader (vb::Val, vb::CDbl, the
// standard library's), or a number read from a setting written straight back
// as text, anywhere but in that reader; the readers of device data listed
// below aside.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

// A second reader, or a number read from a setting written back as text.
const std::regex kOutsideTheReader(
    R"(vb::Val\b|vb::CDbl\(|std::sto(i|l|ll|ul|ull|f|d|ld)\(|\bato(i|l|ll|f)\(|strto(l|ul|ll|ull|f|d|ld)\()"
    R"(|from_chars|sscanf|>>\s*std::hex|(vb::CStr|vb::Format|std::to_string|snprintf)\(.*SettingNumber\()");

const AllowedLine kAllowed[] = {
    {"skeleton/usart_setup.cpp", "std::stoi(name.substr(start))", "the channel of a device's analog pin name"},
    {"compile/program_size.cpp", "std::from_chars(calibration.data()", "the device data's calibration address"},
};

TEST(SettingReader, SettingsAreReadAndWrittenOnlyByTheReader) {
  const testing::SourceSearch search =
      testing::SearchCompilerSources(kOutsideTheReader, kAllowed, {"core/setting_numbers.cpp"});
  EXPECT_TRUE(search.found.empty()) << "a setting read or written outside core/setting_numbers:\n"
                                    << search.Listed();
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

TEST(SettingReader, TheSearchFindsEveryReader) {
  for (const char* line : {"const double hz = vb::Val(m.OscillatorHz);", "auto v = vb::CDbl(m.Rc5.Freq);",
                           "const int rate = std::stoi(rs.Cob3);", "double f = std::stod(text);",
                           "long n = atol(s.c_str());", "long n = std::strtol(s.c_str(), nullptr, 10);",
                           "std::from_chars(s.data(), s.data() + s.size(), n);", "sscanf(s.c_str(), \"%d\", &n);",
                           "in >> std::hex >> n;", "m.Freq = vb::CStr(SettingNumber(m.Freq) * 2);"})
    EXPECT_TRUE(std::regex_search(line, kOutsideTheReader)) << line;
  EXPECT_FALSE(std::regex_search("const double hz = SettingNumber(m.OscillatorHz);", kOutsideTheReader));
}

}  // namespace
}  // namespace veldrano::compiler
