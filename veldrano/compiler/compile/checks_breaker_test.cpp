// Lines refused by the statement checks, typed as users type them: each
// refusal is one error at its line with its page's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using veldrano::compiler::testing::CompileErrors;

// An ON TIMER whose statement is another ON TIMER once compiled with no error,
// and the assembler stopped on the timer handler's labels written twice. The
// inner ON TIMER is a second ON TIMER of the program: one 77 at its line.
TEST(ChecksBreaker, OnTimerAsTheStatementOfOnTimerIsASecondHandler) {
  for (const char* line : {"ON TIMER 1 ON TIMER 1 INC x", "\tON TIMER 10 ON TIMER 20 INC x ' twice"})
    for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
      SCOPED_TRACE(std::string(device) + " [" + line + "]");
      const auto c = CompileErrors({"DIM x AS BYTE", line, "x = .2", ""}, device, nullptr);
      EXPECT_EQ(c.count, 1) << veldrano::compiler::testing::ListedErrors(c);
      ASSERT_EQ(c.at.size(), 1u);
      ASSERT_TRUE(c.at.contains(1));
      EXPECT_NE(c.at.at(1).front().find(LoadText(77)), std::string::npos) << c.at.at(1).front();
    }
}

}  // namespace
