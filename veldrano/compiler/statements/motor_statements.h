#pragma once
// The stepper motors: MOTORON and MOTOROFF (the motor's four lines made
// outputs carrying its phase pattern, or inputs again) and MOTORSTEP (the
// pattern moved one half or full step, once or a number of times at the
// motor's step rate). The step routines, tables and rate delays are the
// start-up code's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// The motor's four lines: the port and direction registers and the nibble.
struct MotorLines {
  std::string port;  // "PORTB", "GPIO"
  std::string tris;  // "TRISB", "TRISIO"
  bool highNibble = false;
};

// From a motor's port setting ("PORTB0/3", "PORTC4/7", "GPIO0/3"); a port
// on GPIO uses TRISIO.
MotorLines MotorLinesOf(const std::string& portSetting);

// MOTORON n / MOTOROFF n, n 1 to 3.
void EmitMotorOn(Compiler& c, int64_t motor);
void EmitMotorOff(Compiler& c, int64_t motor);
// MOTORSTEP n direction mode [count]: a step left or right; mode HALF (0) a
// half step, FULL (1) a full step, any other no step. With a count, that many
// steps each followed by a step period.
inline constexpr std::string_view kStepModeWords[] = {"HALF", "FULL"};
constexpr int64_t kHalfStep = 0, kFullStep = 1;
void EmitMotorStep(Compiler& c, int64_t motor, bool left, std::optional<int64_t> mode,
                   const std::optional<OperandValue>& count);

}  // namespace veldrano::compiler
