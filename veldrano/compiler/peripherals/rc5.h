#pragma once
// The RC5 infrared codec: carrier-burst senders, frame transmitter and
// receiver, buffer packer and unpacker, and the RC5IN and RC5OUT statements.
// All timing is fixed at compile time from the oscillator and the settings'
// bit rate and carrier, and counted from the code as it will be assembled.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/operand_value.h"
#include "veldrano/compiler/plans/rc5_plan.h"

namespace veldrano::compiler {

struct Compiler;

// The operands of RC5IN (variables that receive the address and the code)
// and RC5OUT (variables or literals to send); byteIndex goes to the moves.
struct Rc5Operands {
  std::string address;
  std::string code;
  std::string byteIndex;
};
struct Rc5SendOperands {
  OperandValue address;
  OperandValue code;
  std::string byteIndex;
};

// RC5IN: the time-out timer reset, the receiver and unpacker called, the
// code and the address copied out. RC5OUT: the code and the address copied
// in, the packer and transmitter called. Settings the project refused, or
// routines the start-up code did not write: nothing.
void EmitRc5Receive(Compiler& c, const Rc5Operands& operands);
void EmitRc5Send(Compiler& c, const Rc5SendOperands& operands);

// The chip's and the program's part in the routines' waits, the selections
// around the timed waits measured from the routines' lines as values.
Rc5Machine Rc5MachineOf(Compiler& c);

// The routines of the plan: mode 2 the burst senders, receiver and
// transmitter, 5 the packer, 6 the unpacker.
void EmitRc5(Compiler& c, int16_t mode, const Rc5Plan& plan);

// The burst count literal: "0x" and the upper-case hexadecimal digits of the
// pulses, or of the 16-bit up-count when there are more than 255.
std::string Rc5BurstCountLiteral(const Rc5Timing& t);

}  // namespace veldrano::compiler
