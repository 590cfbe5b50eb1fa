#pragma once
// What the character LCD's set-up prepares once per compile for its routines
// and statements: the data bus and the operands of the controller commands.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

// The data lines: eight on port bits 0..7, or four on bits 0..3 or 4..7.
enum class LcdBus : int16_t { Eight = 0, LowNibble = 1, HighNibble = 2 };

// Operands of the "movlw" lines that send controller commands; DisplayOn and
// DisplayOff are numbers, the others binary literals.
struct LcdCommandTexts {
  std::string FunctionSet;
  std::string EntryMode;
  std::string Home;
  int64_t DisplayOn = 0;
  int64_t DisplayOff = 0;
  std::string ShiftDisplayLeft;
  std::string ShiftDisplayRight;
  std::string ShiftCursorLeft;
  std::string ShiftCursorRight;
};

struct LcdState {
  LcdBus bus = LcdBus::Eight;  // LcdBusMode
  std::string dataPort;        // LcdDataPort
  LcdCommandTexts commands;    // LcdCommandTexts
};

}  // namespace veldrano::compiler
