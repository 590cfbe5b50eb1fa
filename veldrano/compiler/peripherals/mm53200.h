#pragma once
// The MM53200 remote-control codec: a receive routine and a send routine,
// each written once per build at its first statement, and the DEC53200 and
// COD53200 statements that call them. The pins, the bits per word, the bit
// rate and the line phase come from the project's codec settings.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// The clock of the codec's delays.
struct Mm53200Clock {
  double oscillatorHz = 0;
  double bitRate = 0;
  int bankSelects = 0;
  int pageSelects = 0;
  bool qor18 = false;
};

// The delay subroutines' cycles: half a bit for the receiver, a third of a
// bit for the sender, each less the instructions around its calls, to the
// nearest whole cycle (a half to the even one).
struct Mm53200Delays {
  int64_t halfBit = 0;
  int64_t thirdBit = 0;
};

// nullopt when the oscillator or the bit rate is not above 0.
std::optional<Mm53200Delays> PlanMm53200Delays(const Mm53200Clock& clock);

// The number of the text that refuses the receive routine (DEC53200) or
// the send routine (COD53200) at these settings: 19 for a word of no 1 to
// 24 bits, 35 when no delay fits; nullopt when it can be built.
std::optional<int> Mm53200Refusal(Compiler& c, bool send);
// DEC53200 target[, byte]: waits for a frame and moves the word received
// (or its byte `byteIndex`) into `target`.
void EmitDec53200(Compiler& c, const std::string& target, const std::string& byteIndex);
// COD53200 value: sends the value as one frame.
void EmitCod53200(Compiler& c, const OperandValue& value);

}  // namespace veldrano::compiler
