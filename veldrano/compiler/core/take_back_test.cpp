// A generator writes its lines once: none writes lines to count them and
// takes them back. This search of the compiler's sources finds a removal of
// program lines and allows only the places listed below.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

using testing::AllowedLine;

const std::regex kTakeBack(R"re(DeleteAt\s*\(|LinesWrittenBy)re");

const AllowedLine kAllowed[] = {
    {"expr/timed_code.cpp", "c.io.asmText.DeleteAt(", "the timed stretch written again with its selections"},
};

TEST(TakeBack, NoGeneratorTakesBackLinesItWrote) {
  const testing::SourceSearch search = testing::SearchCompilerSources(kTakeBack, kAllowed);
  EXPECT_TRUE(search.found.empty()) << "lines written and taken back:\n" << search.Listed();
  for (const AllowedLine& a : kAllowed) EXPECT_TRUE(search.used.contains(&a)) << a.file << ": " << a.fragment;
}

}  // namespace
}  // namespace veldrano::compiler
