// Settings are read by one reader. This search of the compiler's sources
// finds a setting's text read as a number, or a number read from a setting
// written straight back as text, anywhere but in that reader.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

// A second reader, or a number read from a setting written back as text.
const std::regex kOutsideTheReader(
    R"(vb::Val\b|(vb::CStr|vb::Format|std::to_string|snprintf)\(.*SettingNumber\()");

TEST(SettingReader, SettingsAreReadAndWrittenOnlyByTheReader) {
  const testing::SourceSearch search =
      testing::SearchCompilerSources(kOutsideTheReader, {}, {"core/setting_numbers.cpp"});
  EXPECT_TRUE(search.found.empty()) << "a setting read or written outside core/setting_numbers:\n"
                                    << search.Listed();
}

}  // namespace
}  // namespace veldrano::compiler
