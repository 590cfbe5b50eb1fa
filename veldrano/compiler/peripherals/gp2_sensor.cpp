// GP2IN n, var: reads distance sensor n through the A/D converter and stores
// the distance, 6787 / (reading - 3) - 4. The conversion is a routine,
// LABEL_GP2, written at the first GP2IN of the build and jumped over there.
#include <cmath>
#include <string>

#include "veldrano/base/token_literal.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/plans/gp2_plan.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

// The operand at `token` of an assignment, as written.
OperandValue Operand(Compiler& c, const char* text, int token) {
  return ReadMoveOperand(c, ReadLiteral(text), token);
}

// reading = reading - 3, reading = 6787 / reading, reading = reading - 4.
void EmitConversionRoutine(Compiler& c) {
  c.out.Line(AsmInstruction("goto", "LABEL_GP2_1"));
  c.out.Line("LABEL_GP2");
  EmitArithmetic(c, Operand(c, kGp2Reading, 0), Operand(c, kGp2Reading, 2), "-", Operand(c, ".3", 4));
  EmitArithmetic(c, Operand(c, kGp2Reading, 0), Operand(c, ".6787", 2), "/", Operand(c, kGp2Reading, 4));
  EmitArithmetic(c, Operand(c, kGp2Reading, 0), Operand(c, kGp2Reading, 2), "-", Operand(c, ".4", 4));
  c.out.Line(AsmInstruction("return", ""));
  c.out.Line("LABEL_GP2_1");
}

}  // namespace

void EmitGp2In(Compiler& c) {
  const std::optional<int64_t> sensor = OperandNumber(c, 1);
  if (!sensor || *sensor < 0 || *sensor >= static_cast<int64_t>(c.model.GP2.MMpin.size()))
    throw StatementFailure("GP2IN sensor out of range: " + OperandName(c, 1));
  // The check refused a pin that names no channel of the chip.
  const std::optional<int> channel = Gp2Channel(c.model.GP2.MMpin[static_cast<std::size_t>(*sensor)]);
  if (!channel) throw GeneratorDefect("GP2IN sensor pin names no A/D channel");

  EmitRead(c, *channel, kGp2Reading, false);
  if (!c.records.Gp2RoutineEmitted) {
    c.records.Gp2RoutineEmitted = true;
    EmitConversionRoutine(c);
  }
  c.out.Line(AsmInstruction("call", "LABEL_GP2"));
  // The assignment of the reading to the variable, as the check read it.
  CompileAssignment(c);
}

}  // namespace veldrano::compiler
