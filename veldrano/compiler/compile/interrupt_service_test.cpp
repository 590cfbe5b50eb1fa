// The longest pass through an interrupt routine, read from its lines.
#include "veldrano/compiler/compile/interrupt_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veldrano::compiler::LongestInterruptService;

// Two cycles for jumps, calls and returns, one for the rest; the hardware's
// entry adds 4.
int Cycles(std::string_view m) {
  return m == "goto" || m == "call" || m == "return" || m == "retfie" ? 2 : 1;
}

TEST(InterruptService, LongestPassFromTheMarker) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int cycles;
  };
  const Case cases[] = {
      {"straight", {"mark", "        movwf   w_temp", "        retfie"}, 4 + 1 + 2},
      {"a skip takes the longer way: the call",
       {"mark", "        btfsc   INTCON,2", "        call    LABEL_T0IF", "        retfie", "LABEL_T0IF",
        "        nop", "        nop", "        return"},
       4 + 1 + 2 + 4 + 2},
      {"a skip over a jump away",
       {"mark", "        btfss   INTCON,2", "        goto    LABEL_out", "        nop", "        nop",
        "        nop", "LABEL_out", "        retfie"},
       4 + 1 + 1 + 3 + 2},
      {"a loop's body counted once",
       {"mark", "LABEL_loop", "        decfsz  WREG1,1", "        goto    LABEL_loop", "        retfie"},
       4 + 1 + 2 + 2},
      {"nothing before the marker, comments and labels free",
       {"        nop", "mark", "; saved", "High_Int", "        retfie"}, 4 + 2},
  };
  for (const Case& k : cases)
    EXPECT_EQ(LongestInterruptService(k.lines, "mark", Cycles).cycles, k.cycles) << k.what;
}

}  // namespace
