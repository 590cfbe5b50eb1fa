// MOTORON, MOTOROFF and MOTORSTEP. Motor n's phase pattern lives in bits 0
// to 3 of WREG_Motor n; on a high nibble it is swapped up for the port write
// and back after it. The other four lines of the port keep their levels.
#include "veldrano/compiler/statements/motor_statements.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/postpass/skip_chain.h"
#include "veldrano/compiler/expr/timed_code.h"
#include "veldrano/compiler/plans/motor_step_plan.h"
#include "veldrano/compiler/statements/motor_full_step.h"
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

bool IsInstruction(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

bool IsJump(const std::string& mnemonic) {
  const std::string m = vb::UCase(mnemonic);
  return m == "GOTO" || m == "BRA";
}

// The cycles of the instructions of a stretch entered at its first line,
// with the selections the passes put into it: the path on which a skip over
// a jump skips it (the count's higher bytes test equal) and a table read or
// a full-step routine runs its own lines.
int32_t StretchCycles(Compiler& c, const CycleCounter& count, const ProgramLines& stretch);

// A line's cycles: a half step's table read by the macro's definition and,
// on a 14-bit core, the table's computed jump (a write of PCL, two cycles)
// and its retlw; a full step's call with the routine it calls.
int32_t InstructionLineCycles(Compiler& c, const CycleCounter& count, const std::string& line) {
  const std::string m = vb::UCase(FirstAsmToken(line));
  if (m == "GET@TAB" && !IsQor18Device(c.model.DeviceName))
    return count.Through(m) + count.Through("movwf") + 1 + count.Through("retlw");
  if (m == "CALL" && line.find("_MOTOR_Full") != std::string::npos) {
    const bool right = line.find("LABEL_rrf_MOTOR_Full") != std::string::npos;
    return count.Through(m) + StretchCycles(c, count, MotorFullStepLines(c, right));
  }
  return count.Through(m);
}

int32_t StretchCycles(Compiler& c, const CycleCounter& count, const ProgramLines& stretch) {
  const std::vector<int> above = SelectionCyclesAbove(c, stretch);
  int32_t cycles = 0;
  for (std::size_t k = 0; k < stretch.size(); ++k) {
    if (!IsInstruction(stretch[k])) continue;
    cycles += above[k];
    const std::string m = FirstAsmToken(stretch[k]);
    std::size_t next = k + 1;
    while (next < stretch.size() && !IsInstruction(stretch[next])) ++next;
    if (IsSkipMnemonic(m) && next < stretch.size() && IsJump(FirstAsmToken(stretch[next]))) {
      cycles += count.Through(m) + count.SkippedCycles(FirstAsmToken(stretch[next]));
      k = next;
    } else {
      cycles += InstructionLineCycles(c, count, stretch[k]);
    }
  }
  return cycles;
}

// The cycles of one pass of a counted step's loop, from its label through
// its jump back, the return of the rate delay included.
int32_t PassCycles(Compiler& c, const ProgramLines& pass) {
  const CycleCounter count = CyclesOf(c);
  return count.Through("return") + StretchCycles(c, count, pass);
}

}  // namespace

MotorLines MotorLinesOf(const std::string& portSetting) {
  const std::optional<PinText> pin = ReadPinText(portSetting);
  MotorLines lines;
  lines.highNibble = !pin || pin->group != PinGroup::LowNibble;
  if (pin && IsPortRegisterName(pin->port) && !DirectionRegisterOf(pin->port).empty()) {
    lines.port = vb::UCase(pin->port);
    lines.tris = DirectionRegisterOf(pin->port);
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
  std::size_t head = c.io.asmText.Count();
  while (counted && head > 0 && c.io.asmText.Get(head - 1).rfind("LABELFOR", 0) != 0) --head;
  if (mode == kHalfStep) HalfStep(c, *m, left);
  else if (mode == kFullStep) FullStep(c, *m, left);
  if (!counted) return;
  const std::size_t tail = c.io.asmText.Count();
  Line(c, "CALL", "LABEL_MOTOR" + m->number + "_Freq");
  c.out.Line("LABEL_MOTOR_" + std::to_string(loop));
  EmitTimedNext(c, kMove);
  // Every pass lasts kMotorStepCycles besides the rate delay: nops between
  // the step and the call of the delay make up the difference.
  ProgramLines pass;
  for (std::size_t k = head > 0 ? head - 1 : 0; k < c.io.asmText.Count(); ++k) pass.push_back(c.io.asmText.Get(k));
  const int32_t cycles = PassCycles(c, pass);
  if (cycles > kMotorStepCycles) throw GeneratorDefect("MOTORSTEP whose pass is longer than a motor step");
  for (int32_t k = cycles; k < kMotorStepCycles; ++k) c.io.asmText.InsertAt(tail, AsmInstruction("nop", ""));
}

}  // namespace veldrano::compiler
