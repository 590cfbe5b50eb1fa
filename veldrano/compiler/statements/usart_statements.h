#pragma once
// USART SEND and RECEIVE: the software routines on a pin pair (devices
// without a USART) and the hardware USART's transmit and receive registers.
// Each library block is written once per build, inline at the first
// statement that needs it, with a jump around it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// A SEND statement: its keyword and sub-keyword as written (a string table's
// comment line names them) and its items as the operand reader read them.
struct UsartSendStatement {
  std::string keyword;
  std::string subKeyword;
  std::vector<OperandValue> items;
};

// Which routine block writes the shared delays: they round at different points.
enum class UsartSide { Send, Receive };

// The delay routines of the software USART, in instruction cycles (each body
// is followed by its return), and whether the quarter bit is too short beside
// the interrupt entry path.
struct SoftUsartTiming {
  int32_t quarterBitBody = 0;
  int32_t bitBody = 0;
  bool shortBesideInterrupts = false;
};
// `selectCycles`: the cycles that one pass of the bit loops takes beyond its
// plain instructions (the selections the post-passes add, rotates that are
// macros); the bit delay is that much shorter. nullopt when
// the oscillator or the baud rate is no number above 0, or a bit or quarter
// bit is shorter than the routines' own cycles.
std::optional<SoftUsartTiming> PlanSoftUsartTiming(double oscillatorHz, double baud, UsartSide side,
                                                   int interruptEntryCycles, int selectCycles = 0);

// Why the software USART cannot be built at this build's oscillator and
// speed: no bit time fits, or (for a receive beside interrupts) half a bit
// leaves an interrupt's entry no time.
enum class SoftUsartRefused { NoBitTime, RateBesideInterrupts };
std::optional<SoftUsartRefused> SoftUsartRefusal(Compiler& c, UsartSide side);
// The cycles an interrupt may hold the program up between the start bit's
// fall and the receive's call, after the wait of the USART page's receive
// loop; nullopt when the receive holds no interrupt off.
std::optional<int32_t> SoftReceiveInterruptRoom(Compiler& c);
void EmitSoftUsartSend(Compiler& c, const UsartSendStatement& s);
void EmitSoftUsartReceive(Compiler& c, const std::string& target);
void EmitHardwareUsartSend(Compiler& c, const UsartSendStatement& s);
void EmitHardwareUsartReceive(Compiler& c, const std::string& target);

}  // namespace veldrano::compiler
