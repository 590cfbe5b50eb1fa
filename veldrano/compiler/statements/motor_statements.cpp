// MOTORON, MOTOROFF and MOTORSTEP. Motor n's phase pattern lives in bits 0
// to 3 of WREG_Motor n; on a high nibble it is swapped up for the port write
// and back after it. The other four lines of the port keep their levels.
#include "veldrano/compiler/statements/motor_statements.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kMove = "WREG_Motor_Move";
constexpr const char* kStepCounter = "WREG4";

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

struct Motor {
  std::string number;   // "1" to "3"
  std::string pattern;  // WREG_Motor n
  MotorLines lines;
};

// The motor's settings; its check found its port and direction register.
std::optional<Motor> FindMotor(Compiler& c, const char* statement, int64_t n) {
  const MotorLines lines =
      n >= 1 && n <= 3 ? MotorLinesOf(c.model.Mot[static_cast<std::size_t>(n) - 1].Port) : MotorLines{};
  if (lines.port.empty() || !HasRegister(c, lines.port) || !HasRegister(c, lines.tris))
    throw GeneratorDefect(std::string(statement) + " of a motor without its port");
  const std::string digits = std::to_string(static_cast<int>(n));
  return Motor{digits, "WREG_Motor" + digits, lines};
}

// The pattern onto the motor's four port lines.
void WritePattern(Compiler& c, const Motor& m) {
  const std::string& port = m.lines.port;
  if (!m.lines.highNibble) {
    Line(c, "MOVF", port + ",0");
    Line(c, "ANDLW", "0XF0");
    Line(c, "IORWF", m.pattern + ",0");
    Line(c, "MOVWF", port);
    return;
  }
  Line(c, "SWAPF", m.pattern + ",1");
  Line(c, "MOVF", port + ",0");
  Line(c, "ANDLW", "0X0F");
  Line(c, "IORWF", m.pattern + ",0");
  Line(c, "MOVWF", port);
  Line(c, "SWAPF", m.pattern + ",1");
}

void HalfStep(Compiler& c, const Motor& m, bool left) {
  Line(c, "Get@Tab", std::string(left ? "LABEL_rlf_MOTOR_Half" : "LABEL_rrf_MOTOR_Half") + "," + m.pattern);
  Line(c, "nop", "");
  Line(c, "MOVWF", m.pattern);
  WritePattern(c, m);
}

// The left rotation works on the high nibble of WREG_Motor_Move, the right
// one on the low nibble.
void FullStep(Compiler& c, const Motor& m, bool left) {
  const std::string move = kMove;
  Line(c, left ? "swapf" : "movf", m.pattern + ",0");
  Line(c, "MOVWF", move);
  Line(c, "CALL", left ? "LABEL_rlf_MOTOR_Full" : "LABEL_rrf_MOTOR_Full");
  if (!m.lines.highNibble) {
    Line(c, left ? "swapf" : "movf", move + ",0");
    Line(c, "MOVWF", m.pattern);
    WritePattern(c, m);
    return;
  }
  // The new pattern in the high nibble of WREG_Motor_Move for the port, in
  // the low nibble of the motor's register.
  if (!left) Line(c, "swapf", move + ",1");
  Line(c, "swapf", move + ",0");
  Line(c, "MOVWF", m.pattern);
  Line(c, "MOVF", m.lines.port + ",0");
  Line(c, "ANDLW", "0X0F");
  Line(c, "IORWF", move + ",0");
  Line(c, "MOVWF", m.lines.port);
}

}  // namespace

MotorLines MotorLinesOf(const std::string& portSetting) {
  const std::string upper = vb::UCase(portSetting);
  MotorLines lines;
  lines.highNibble = upper.size() < 3 || upper.substr(upper.size() - 3) != "0/3";
  if (upper.rfind("GPIO", 0) == 0) {
    lines.port = "GPIO";
    lines.tris = "TRISIO";
  } else if (upper.rfind("PORT", 0) == 0 && upper.size() > 4) {
    lines.port = "PORT" + upper.substr(4, 1);
    lines.tris = "TRIS" + upper.substr(4, 1);
  }
  return lines;
}

void EmitMotorOn(Compiler& c, int64_t motor) {
  const std::optional<Motor> m = FindMotor(c, "MOTORON", motor);
  if (!m) return;
  Line(c, "clrwdt", "");
  Line(c, "MOVLW", m->lines.highNibble ? "0X0F" : "0XF0");
  Line(c, "ANDWF", m->lines.tris + ",1");
  WritePattern(c, *m);
}

void EmitMotorOff(Compiler& c, int64_t motor) {
  const std::optional<Motor> m = FindMotor(c, "MOTOROFF", motor);
  if (!m) return;
  Line(c, "MOVLW", m->lines.highNibble ? "0XF0" : "0X0F");
  Line(c, "IORWF", m->lines.tris + ",1");
}

void EmitMotorStep(Compiler& c, int64_t motor, bool left, std::optional<int64_t> mode,
                   const std::optional<OperandValue>& count) {
  const std::optional<Motor> m = FindMotor(c, "MOTORSTEP", motor);
  if (!m) return;
  const bool counted = count.has_value();
  // The step period is a delay of the oscillator's cycles.
  if (counted && !WholeHertz(c.model.OscillatorHz)) throw GeneratorDefect("MOTORSTEP without a whole oscillator frequency");
  const int32_t loop = c.records.LabelCounter;
  if (counted) {
    EmitForHead(c, ForHead{NamedOperand(c, kStepCounter), ConstantOperand(0), *count, kStepOfOne}, true);
    c.records.LabelCounter += 1;
  }
  if (mode == kHalfStep) HalfStep(c, *m, left);
  else if (mode == kFullStep) FullStep(c, *m, left);
  if (!counted) return;
  Line(c, "CALL", "LABEL_MOTOR" + m->number + "_Freq");
  c.out.Line("LABEL_MOTOR_" + std::to_string(loop));
  EmitNext(c);
}

}  // namespace veldrano::compiler
