// A generator writes its lines once: none writes lines to count them and
// takes them back. This search of the compiler's sources finds a removal of
// program lines anywhere.
#include <gtest/gtest.h>

#include <regex>

#include "veldrano/compiler/core/source_search_test_support.h"

namespace veldrano::compiler {
namespace {

const std::regex kTakeBack(R"re(DeleteAt\s*\(|LinesWrittenBy)re");

TEST(TakeBack, NoGeneratorTakesBackLinesItWrote) {
  const testing::SourceSearch search = testing::SearchCompilerSources(kTakeBack, {});
  EXPECT_TRUE(search.found.empty()) << "lines written and taken back:\n" << search.Listed();
}

}  // namespace
}  // namespace veldrano::compiler
