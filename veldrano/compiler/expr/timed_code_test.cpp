// The timed code's count of the program head's table read, by its definition.
#include "veldrano/compiler/expr/timed_code.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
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

// A stretch measured with its delay stood in by the delay's nop and label
// holds, once written, the same selections outside the delay, whatever the
// delay's length and shape (a label alone, a nop, a filler, loops): one
// measure settles the waits, on every class.
TEST(TimedCode, AStretchHoldsTheSelectionsItsMeasureFound) {
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    testing::ExprDevice d(device);
    Compiler& c = d.c();
    const std::string port = std::string(device) == "12F675" ? "GPIO" : "PORTB";
    const std::string set = AsmInstruction("bsf", DirectionRegisterOf(port) + ",1");
    const std::string clear = AsmInstruction("bcf", port + ",1");
    for (const int64_t cycles : {0, 1, 2, 9, 1000, 50000}) {
      SCOPED_TRACE(std::string(device) + ", a delay of " + std::to_string(cycles));
      const auto describe = [&](StretchSink& s) {
        s.Line("LABEL_S");
        s.Line(set);
        s.Part(1);
        s.Delay(cycles);
        s.Line(clear);
        s.Line(AsmInstruction("goto", "LABEL_S"));
      };
      const std::vector<int> measured = StretchSelections(c, 2, describe);
      d.ClearOutput();
      WriteStretch(c, describe);
      const std::vector<std::string>& written = d.Asm();
      const std::vector<int> above = SelectionCyclesAbove(c, written);
      const std::size_t after = static_cast<std::size_t>(std::find(written.begin(), written.end(), clear) - written.begin());
      ASSERT_LT(after, written.size());
      int found = 0;
      for (std::size_t k = after; k < written.size(); ++k) found += above[k];
      EXPECT_EQ(measured, (std::vector<int>{above[0] + above[1], found}));
      if (std::string(device) != "18F452") {
        EXPECT_GT(found, 0) << "a selection after the delay";
      }
    }
  }
}

}  // namespace
}  // namespace veldrano::compiler
