// GP2IN n, var: reads distance sensor n through the A/D converter and stores
// the distance, 6787 / (reading - 3) - 4. The conversion is a routine,
// LABEL_GP2, written at the first GP2IN of the build and jumped over there.
#include <cmath>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compile_statement.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kReading = "GP2REG";

// The A/D channel of a pin name: what follows "ANS", else what follows the
// first two characters (AN12 gives 12, ANS3 gives 3).
std::string ChannelOf(const std::string& pin) {
  const std::size_t ans = vb::UCase(pin).find("ANS");
  if (ans != std::string::npos) return pin.substr(ans + 3);
  return pin.size() > 2 ? pin.substr(2) : std::string();
}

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
  const std::string& pin = c.model.GP2.MMpin[static_cast<std::size_t>(*sensor)];

  CompileStatementTokens(c, {"READ", ChannelOf(pin), kReading});
  if (!c.records.Gp2RoutineEmitted) {
    c.records.Gp2RoutineEmitted = true;
    EmitConversionRoutine(c);
  }
  c.out.Line(AsmInstruction("call", "LABEL_GP2"));
  CompileStatementTokens(c, {target, "=", kReading, rest});
}

}  // namespace veldrano::compiler
