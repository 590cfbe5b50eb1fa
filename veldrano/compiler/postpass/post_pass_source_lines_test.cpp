// The passes over the finished program keep the BASIC line of every
// generated line, and their diagnostics name that line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/asm_line_origins.h"

namespace veldrano::compiler {
namespace {

TEST(AsmLineOrigins, RewrittenLinesKeepTheirBasicLine) {
  struct Case {
    const char* name;
    std::vector<std::string> after;
    std::vector<long> origins;
  };
  // Lines a, b, c, d from BASIC lines 1, 2, 3, 4; b is the user's own line,
  // whose mark goes with it and with what it is rewritten into.
  const std::vector<std::string> before = {"a", "b", "c", "d"};
  const std::vector<Case> cases = {
      {"kept", {"a", "b", "c", "d"}, {1, 2, 3, 4}},
      {"a selection inserted above c", {"a", "b", "sel", "c", "d"}, {1, 2, 3, 3, 4}},
      {"two selections above a", {"sel", "sel", "a", "b", "c", "d"}, {1, 1, 1, 2, 3, 4}},
      {"b expanded", {"a", "b1", "b2", "b3", "c", "d"}, {1, 2, 2, 2, 3, 4}},
      {"b dropped", {"a", "c", "d"}, {1, 3, 4}},
      {"lines added at the end", {"a", "b", "c", "d", "end"}, {1, 2, 3, 4, 4}},
      {"b expanded with a copy of d", {"a", "b1", "d", "b2", "c", "d"}, {1, 2, 2, 2, 3, 4}},
      {"b expanded, then a selection above d", {"a", "b1", "b2", "c", "sel", "d"}, {1, 2, 2, 3, 4, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AsmLineOrigins origins;
    for (long line = 1; line <= 4; ++line) origins.Sync(static_cast<std::size_t>(line), line);
    origins.MarkUserText(1);
    origins.Realign(before, k.after);
    EXPECT_EQ(origins.All(), k.origins);
    for (std::size_t j = 0; j < k.after.size(); ++j) EXPECT_EQ(origins.UserText(j), k.origins[j] == 2) << j;
  }
}

// An array operand the array pass cannot expand: its error names the BASIC
// line, not the line of the generated program.
TEST(PostPassDiagnostics, NameTheBasicLine) {
  const std::vector<std::string> source = {"DIM arr(4) AS BYTE", "DIM i AS BYTE", "i = .1",
                                           "ASM        lfsr    arr(i)", "i = .2"};
  for (const std::string device : {"16F877A", "16F84A", "18F452"}) {
    SCOPED_TRACE(device);
    testing::CompileFixture f(source, -1, device);
    CompileProject(*f.compiler);
    ASSERT_EQ(f.diagnostics.lines.size(), 3u);
    EXPECT_EQ(f.diagnostics.lines[0], "3 - Error in Array Control lfsr");
  }
}

// An ASM jump whose "$+n" or "$-n" reaches no instruction (past either end
// of the program, inside a two-word instruction, an odd byte of the 18
// series) is a counted error at its BASIC line.
TEST(PostPassDiagnostics, AsmJumpToNoInstructionIsAnErrorAtItsLine) {
  struct Case {
    const char* device;
    const char* operand;
  };
  const Case cases[] = {{"16F877A", "$+99999999999999999999"}, {"16F877A", "$-99999999999"},
                        {"16F877A", "$-0FFFF"},                {"18F452", "$+99999999999999999999"},
                        {"18F452", "$+1"},                      {"18F452", "$+2"},
                        {"18F452", "$-3"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.operand);
    testing::CompileFixture f({"DIM cv AS BYTE", "cv = .1", std::string("ASM goto ") + k.operand, "cv = .2"}, -1,
                              k.device);
    CompileProject(*f.compiler);
    ASSERT_FALSE(f.diagnostics.lines.empty());
    EXPECT_EQ(f.diagnostics.lines[0], std::string("2 -  Label not found ") + k.operand);
    EXPECT_EQ(f.model->compiler.ErrorCount, 2);
  }
}

// A word below the user's INCLUDE may be a macro of the file, whose size the
// compiler does not read: a jump counted across it is refused at its line;
// one that stays before it is placed.
TEST(PostPassDiagnostics, AsmJumpAcrossAMacroOfAnIncludedFileIsRefused) {
  struct Case {
    const char* device;
    const char* operand;
    bool refused;
  };
  const Case cases[] = {{"16F877A", "$+2", true}, {"18F452", "$+6", true}, {"16F877A", "$+1", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " " + k.operand);
    testing::CompileFixture f({"DIM cv AS BYTE", "ASM include \"mine.inc\"", std::string("ASM goto ") + k.operand,
                               "ASM twice", "ASM incf cv,f", "cv = .2"},
                              -1, k.device);
    CompileProject(*f.compiler);
    if (!k.refused) {
      EXPECT_LT(f.model->compiler.ErrorCount, 2);
      continue;
    }
    ASSERT_FALSE(f.diagnostics.lines.empty());
    EXPECT_EQ(f.diagnostics.lines[0], std::string("2 -  Label not found ") + k.operand);
  }
}

}  // namespace
}  // namespace veldrano::compiler
