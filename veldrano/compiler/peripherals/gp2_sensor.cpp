// GP2IN n, var: reads distance sensor n through the A/D converter and stores
// the distance, 6787 / (reading - 3) - 4. The conversion is a routine,
// LABEL_GP2, written at the first GP2IN of the build and jumped over there.
#include <cmath>
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compile_statement.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/plans/gp2_plan.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kReading = "GP2REG";

void EmitConversionRoutine(Compiler& c) {
  c.out.Line(AsmInstruction("goto", "LABEL_GP2_1"));
  c.out.Line("LABEL_GP2");
  CompileStatementTokens(c, {kReading, "=", kReading, "-", ".3"});
  CompileStatementTokens(c, {kReading, "=", ".6787", "/", kReading});
  CompileStatementTokens(c, {kReading, "=", kReading, "-", ".4"});
  c.out.Line(AsmInstruction("return", ""));
  c.out.Line("LABEL_GP2_1");
}

}  // namespace

void EmitGp2In(Compiler& c) {
  // The statements compiled below read operands of their own.
  const std::string target = OperandName(c, 2);
  const std::string rest = OperandName(c, 3);
  const std::optional<int64_t> sensor = OperandNumber(c, 1);
  if (!sensor || *sensor < 0 || *sensor >= static_cast<int64_t>(c.model.GP2.MMpin.size()))
    throw StatementFailure("GP2IN sensor out of range: " + OperandName(c, 1));
  // The check refused a pin that names no channel of the chip.
  const std::optional<int> channel = Gp2Channel(c.model.GP2.MMpin[static_cast<std::size_t>(*sensor)]);
  if (!channel) throw GeneratorDefect("GP2IN sensor pin names no A/D channel");

  EmitRead(c, *channel, kReading, false);
  if (!c.records.Gp2RoutineEmitted) {
    c.records.Gp2RoutineEmitted = true;
    EmitConversionRoutine(c);
  }
  c.out.Line(AsmInstruction("call", "LABEL_GP2"));
  CompileStatementTokens(c, {target, "=", kReading, rest});
}

}  // namespace veldrano::compiler
