#pragma once
// What the character LCD's set-up prepares once per compile for its routines
// and statements: the data bus and the operands of the controller commands.
#include <cstdint>
#include <string>

#include "veldrano/compiler/core/port_pin.h"

namespace veldrano::compiler {

// The data lines: eight on port bits 0..7, or four on bits 0..3 or 4..7.
using LcdBus = PinGroup;

// The controller commands that the settings decide, as the "movlw" lines
// load them; 0 before the set-up.
struct LcdCommands {
  int64_t FunctionSet = 0;
  int64_t DisplayOn = 0;
  int64_t DisplayOff = 0;
};

struct LcdState {
  LcdBus bus = LcdBus::Eight;  // LcdBusMode
  std::string dataPort;        // LcdDataPort
  LcdCommands commands;
};

}  // namespace veldrano::compiler
