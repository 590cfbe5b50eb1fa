/*
 * Builds the subroutine that rotates a four-bit phase pattern one place within WREG_Motor_Move, as
 * a list of lines that WriteMotorFullStep sends to the output.
 */
#include "veldrano/compiler/statements/motor_full_step.h"

#include <optional>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/emitted_lines.h"

namespace veldrano::compiler {

std::vector<std::string> MotorFullStepLines(Compiler& c, bool right) {
  std::vector<std::string> lines = {
      right ? "LABEL_rrf_MOTOR_Full" : "LABEL_rlf_MOTOR_Full",
      AsmInstruction("bcf", right ? "WREG_Motor_Move,4" : "WREG_Motor_Move,3"),
      AsmInstruction(right ? "rrf" : "rlf", "WREG_Motor_Move,1"),
  };
  // The rotate leaves the bit that fell off the nibble in carry, and bcf and bsf do not disturb
  // it. Turning right, 0001 shifts to 0000 with carry set, so bit 3 is set: 1000.
  if (const std::optional<std::string> carry = BitOpLine(c, BitOp::SkipIfClear, "C")) lines.push_back(*carry);
  lines.insert(lines.end(), {AsmInstruction("bsf", right ? "WREG_Motor_Move,3" : "WREG_Motor_Move,4"),
                             AsmInstruction("bcf", right ? "WREG_Motor_Move,7" : "WREG_Motor_Move,0"),
                             AsmInstruction("return", "")});
  return lines;
}

void WriteMotorFullStep(Compiler& c, bool right) {
  for (const std::string& line : MotorFullStepLines(c, right)) c.out.Line(line);
}

}  // namespace veldrano::compiler
