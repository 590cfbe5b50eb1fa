// Every number of the generated program is written by AsmNumber. This search
// of the compiler's sources finds a number glued to its radix's mark by hand
// ("." + n, "0x" + digits, a "%X" format, vb::Hex) and allows only the
// writers listed below, each with what it writes.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

const std::regex kHandWritten(R"re("\."\s*\+|0[xX]"\s*\+|"[^"]*%[0-9]*[xXdu][^"]*"|vb::Hex\()re");

const AllowedLine kAllowed[] = {
    {"core/asm_numbers.cpp", "AsmForm::Decimal: return", "the writer itself"},
    {"core/asm_numbers.cpp", "vb::Hex(value)", "the writer itself"},
    {"core/asm_numbers.cpp", "3 - digits.size()", "the writer itself"},
    {"skeleton/skeleton_writer.cpp", "%02d", "the date and time of the heading comment"},
};

TEST(NumberWriters, OnlyAsmNumberWritesANumberIntoTheProgram) {
  const testing::SourceSearch search = testing::SearchCompilerSources(kHandWritten, kAllowed);
  EXPECT_TRUE(search.found.empty()) << "numbers written outside AsmNumber:\n" << search.Listed();
  // An entry that no longer matches is gone from the code: take it out here.
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
