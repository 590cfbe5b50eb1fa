// A FOR of number bounds keeps the passes its numbers give unless its body
// writes the counter: by a line of its own, through the program's macro, or
// after a label on its ASM line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

TEST(ForCounterWrites, PassesKeptUnlessTheBodyWritesTheCounter) {
  const struct {
    const char* name;
    Lines macros, body;
    bool kept;
  } rows[] = {
      {"no write", {}, {"ASM nop"}, true},
      {"own line", {}, {"ASM incf i,f"}, false},
      {"after a label", {}, {"ASM there: incf i,f"}, false},
      {"through a macro", {"ASM bump MACRO", "ASM incf i,f", "ASM ENDM"}, {"ASM bump"}, false},
      {"through nested macros",
       {"ASM bump MACRO", "ASM incf i,f", "ASM ENDM", "ASM outer MACRO", "ASM bump", "ASM ENDM"},
       {"ASM outer"},
       false},
      {"a macro writing another", {"ASM other MACRO", "ASM incf j,f", "ASM ENDM"}, {"ASM other"}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Lines source = {"DIM i AS BYTE", "DIM j AS BYTE"};
    source.insert(source.end(), r.macros.begin(), r.macros.end());
    source.push_back("FOR i = .1 TO .5");
    source.insert(source.end(), r.body.begin(), r.body.end());
    source.push_back("NEXT");
    CompileFixture f(source);
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    const auto& passes = f.compiler->loopPasses;
    const bool kept = std::any_of(passes.begin(), passes.end(),
                                  [](const auto& entry) { return entry.first.rfind("LABELFOR", 0) == 0; });
    EXPECT_EQ(kept, r.kept);
  }
}

}  // namespace
