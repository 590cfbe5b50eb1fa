// The timed code's count of the program head's table read, by its definition.
#include "veldrano/compiler/expr/timed_code.h"

#include <gtest/gtest.h>

#include "veldrano/compiler/expr/expr_test_support.h"

namespace veldrano::compiler {
namespace {

// The 18-series Get@Tab: its bank selection (movlb), sixteen one-cycle
// instructions and TBLRD* of two. Its skips guard one-word increments.
TEST(TimedCode, TheTableReadCountsTheCyclesOfItsDefinition) {
  testing::ExprDevice d("18F452");
  EXPECT_EQ(InstructionCycles(d.c(), "Get@Tab"), 1 + 16 + 2);
  EXPECT_EQ(InstructionCycles(d.c(), "rlf"), 2);  // the rotate and its nop
  EXPECT_EQ(InstructionCycles(d.c(), "TBLRD*"), 2);
}

}  // namespace
}  // namespace veldrano::compiler
