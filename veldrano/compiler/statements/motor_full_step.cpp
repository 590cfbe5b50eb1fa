#include "veldrano/compiler/statements/motor_full_step.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"

namespace veldrano::compiler {

void WriteMotorFullStep(Compiler& c, bool right) {
  c.out.Line(right ? "LABEL_rrf_MOTOR_Full" : "LABEL_rlf_MOTOR_Full");
  c.out.Line(AsmInstruction("bcf", right ? "WREG_Motor_Move,4" : "WREG_Motor_Move,3"));
  c.out.Line(AsmInstruction(right ? "rrf" : "rlf", "WREG_Motor_Move,1"));
  EmitBitOp(c, BitOp::SkipIfClear, "C");
  c.out.Line(AsmInstruction("bsf", right ? "WREG_Motor_Move,3" : "WREG_Motor_Move,4"));
  c.out.Line(AsmInstruction("bcf", right ? "WREG_Motor_Move,7" : "WREG_Motor_Move,0"));
  c.out.Line(AsmInstruction("return", ""));
}

}  // namespace veldrano::compiler
