// Operands name+k against the bytes the register definitions give name.
#include "veldrano/compiler/verify/declared_extents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrano::compiler {
namespace {

// A definition block as the compile writes it, then the instruction lines.
std::vector<std::string> Program(const std::vector<std::string>& code) {
  std::vector<std::string> lines = {" CBLOCK        0X20", "WREG1:.1\t\t; 20", "wv:.2\t\t; 21", "tab:.6\t\t; 23",
                                    " ENDC",
                                    " CBLOCK        0XA0", "far:.3\t\t; A0", "big:.16\t\t; A3", " ENDC",
                                    "        ORG     0x000"};
  lines.insert(lines.end(), code.begin(), code.end());
  return lines;
}

ProgramTarget Target() {
  ProgramTarget t;
  t.deviceName = "16F877A";
  return t;
}

TEST(DeclaredExtents, OperandsPastTheirVariableAreFaults) {
  struct Case {
    std::string line;
    bool fault;
  };
  const Case cases[] = {
      {"        subwf   WREG1+1,1", true},   // the divisor a one-byte routine does not have
      {"        movwf   WREG1", false},
      {"        movf    wv+1,0", false},
      {"        movf    wv+2,0", true},
      {"        clrf    tab+5", false},      // the last byte of an array of three words
      {"        clrf    tab+6", true},
      {"        movf    far+.2,0", false},
      {"        movf    far + 0x3,0", true},
      {"        movf    far+.10,0", true},
      // Digits alone are hexadecimal to the assembler: big+10 is its byte 16.
      {"        clrf    big+9", false},
      {"        clrf    big+10", true},
      {"        clrf    big+0xF", false},
      {"        clrf    tab+5h", false},
      {"        clrf    tab+6h", true},
      {"        movf    TMR1L+1,0", false},  // a register of the device: not the program's to size
      {"        Mov@LH  0X2710, WREG1+1, x,.5", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    const std::vector<std::string> lines = Program({k.line});
    const std::vector<ProgramFault> faults = CheckDeclaredExtents(lines, Target());
    ASSERT_EQ(faults.size(), k.fault ? 1u : 0u);
    if (k.fault) {
      EXPECT_EQ(faults[0].programLine, lines.size() - 1);
      EXPECT_NE(faults[0].text.find(k.line.substr(8)), std::string::npos) << faults[0].text;
    }
  }
}

TEST(DeclaredExtents, LinesLeftOutAreNotChecked) {
  const std::vector<std::string> lines = Program({"        movwf   WREG1+2", "        movwf   wv+3"});
  const std::size_t user = lines.size() - 1;
  const std::vector<ProgramFault> faults =
      CheckDeclaredExtents(lines, Target(), [user](std::size_t line) { return line != user; });
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].programLine, user - 1);
}

}  // namespace
}  // namespace veldrano::compiler
