// SUB and FUNCTION blocks that are left open or nested: one error each, at
// the line of the block that causes it.
#include <gtest/gtest.h>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

// Builds the expected diagnostic as line number, " - " and the message text, so a reworded message
// needs no change here. Lines count from zero: At(1, 65) points at the second source line.
std::string At(long line, int text) { return std::to_string(line) + " - " + LoadText(text); }

// The error lines of a compile, without its totals and its notices.
Lines Errors(const CompileFixture& f) {
  Lines out;
  for (std::size_t i = 0; i < f.diagnostics.lines.size(); ++i) {
    const std::string& line = f.diagnostics.lines[i];
    // rfind with position 0 matches only a line that begins with "Total", while text 78 is looked
    // for anywhere in the line.
    if (line.rfind("Total", 0) == 0 || line.find(LoadText(78)) != std::string::npos) continue;
    out.push_back(line);
  }
  return out;
}

struct BlockCase {
  const char* name;
  Lines source;
  Lines errors;
};

}  // namespace

TEST(SubFunctionBlocks, EachFaultIsOneErrorAtItsLine) {
  const std::string function = "FUNCTION twice (a AS BYTE) AS BYTE";
  const BlockCase cases[] = {
      {"closed blocks", {"DIM bv AS BYTE", "SUB T0IF", "INC bv", "END SUB", function, "END FUNCTION", "bv = .5"}, {}},
      {"sub left open", {"DIM bv AS BYTE", "SUB T0IF", "INC bv"}, {At(1, 65)}},
      {"sub left open after a label", {"DIM bv AS BYTE", "main:", "bv = .1", "SUB T0IF", "INC bv"}, {At(3, 65)}},
      {"function left open", {"DIM bv AS BYTE", function, "TRISB = .0", "bv = .5"}, {At(1, 8)}},
      {"function left open after a sub", {"SUB T0IF", "END SUB", function, "SUB RBIF", "END SUB"}, {At(2, 8)}},
      {"sub in a sub", {"SUB T0IF", "SUB RBIF", "END SUB", "END SUB"}, {At(1, 65)}},
      {"sub in a sub left open", {"SUB T0IF", "SUB RBIF", "END SUB"}, {At(1, 65)}},
      {"function in a sub", {"SUB T0IF", function, "END FUNCTION", "END SUB"}, {At(1, 65)}},
      {"function in a sub takes its end sub", {"SUB T0IF", function, "END SUB", "SUB RBIF", "END SUB"}, {At(1, 65)}},
      {"end sub alone", {"DIM x AS BYTE", "END SUB"}, {At(1, 66)}},
  };
  for (const BlockCase& k : cases) {
    CompileFixture f(k.source);
    // Source errors still end in Completed, so only the diagnostics tell the cases apart.
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed) << k.name;
    // Comparing whole lists also fails on a follow-on error or a changed order.
    EXPECT_EQ(Errors(f), k.errors) << k.name;
  }
}
