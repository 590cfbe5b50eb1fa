#pragma once
// The RC5 infrared codec: carrier-burst senders, frame transmitter and
// receiver, buffer packer and unpacker, and the RC5IN and RC5OUT statements.
// All timing is fixed at compile time from the oscillator and the settings'
// bit rate and carrier, and counted from the code as it will be assembled.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// The compile-time timing, in microseconds unless named otherwise.
struct Rc5Timing {
  double cycle = 0;          // one instruction cycle
  int64_t carrierPeriod = 0; // whole, raised by 1 when the burst's remainder is short
  int64_t quarter = 0;       // a quarter carrier period, whole
  double halfBit = 0;        // not rounded
  int64_t pulses = 0;        // carrier pulses per burst
};

struct Rc5Clock {
  double oscillatorHz = 0;
  double bitRate = 0;
  double carrier = 0;
};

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
// in, the packer and transmitter called. Both fail the statement
// (StatementFailure) when the timing cannot be worked out.
void EmitRc5Receive(Compiler& c, const Rc5Operands& operands);
void EmitRc5Send(Compiler& c, const Rc5SendOperands& operands);

// False for a pin the RC5 page leaves out ("none", any case).
bool Rc5PinGiven(const std::string& pin);

// nullopt when the oscillator, bit rate or carrier is not above 0.
std::optional<Rc5Timing> PlanRc5Timing(const Rc5Clock& clock);

// The burst count literal: "0x" and the upper-case hexadecimal digits of the
// pulses, or of the 16-bit up-count when there are more than 255.
std::string Rc5BurstCountLiteral(const Rc5Timing& t);
// Its value.
int64_t Rc5BurstCount(const Rc5Timing& t);

}  // namespace veldrano::compiler
