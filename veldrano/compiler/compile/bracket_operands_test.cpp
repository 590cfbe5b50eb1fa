// Operands with brackets in every short arrangement, in the operand places of
// a few statements: the compile runs to its totals and each such line has an
// error of its own line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace veldrano::compiler {
namespace {

// Every string of one to three pieces from "(", ")", a name and a digit that
// holds a bracket. "bb()" is left out: a name with empty brackets is the whole
// array of the HID statement.
std::vector<std::string> BracketPatterns() {
  const std::vector<std::string> pieces = {"(", ")", "bb", "1"};
  std::vector<std::string> patterns, shorter = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& head : shorter) {
      for (const std::string& piece : pieces) longer.push_back(head + piece);
    }
    for (const std::string& p : longer) {
      if (p.find_first_of("()") != std::string::npos && p != "bb()") patterns.push_back(p);
    }
    shorter = longer;
  }
  return patterns;
}

TEST(BracketOperands, EveryArrangementIsAnErrorOfItsLineOnEveryDeviceClass) {
  const std::vector<std::string> statements = {"x1 = %", "% = x1", "x1 = x1 + %", "INC %", "PRINT %"};
  std::vector<std::string> source = {"DIM x1 AS BYTE", "DIM bb AS BYTE", "DIM arr(4) AS BYTE"};
  const std::size_t first = source.size();
  for (const std::string& pattern : BracketPatterns()) {
    for (std::string line : statements) source.push_back(line.replace(line.find('%'), 1, pattern));
  }
  // A line of its own that opens with the brackets.
  source.push_back("1");
  source.push_back(")( =");
  ASSERT_GT(source.size(), 300u);

  for (const char* device : {"16F877A", "18F452", "12F675"}) {
    SCOPED_TRACE(device);
    testing::CompileFixture f(source, -1, device);
    const CompileResult result = CompileProject(*f.compiler);
    ASSERT_EQ(result.outcome, CompileOutcome::Completed);
    std::set<long> linesWithErrors;
    for (std::size_t i = 0; i < f.diagnostics.lines.size(); ++i) {
      const auto& line = f.diagnostics.lineNumbers[i];
      if (!line) continue;
      linesWithErrors.insert(*line);
      EXPECT_EQ(f.diagnostics.lines[i].rfind(std::to_string(*line) + " - ", 0), 0u) << f.diagnostics.lines[i];
    }
    for (std::size_t i = first; i < source.size(); ++i) {
      EXPECT_TRUE(linesWithErrors.contains(static_cast<long>(i))) << i << ": " << source[i];
    }
    EXPECT_GE(result.errorCount, static_cast<int32_t>(source.size() - first));
  }
}

}  // namespace
}  // namespace veldrano::compiler
