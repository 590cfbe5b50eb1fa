#pragma once
// PULSEIN and PULSEOUT (a pulse measured or produced on a pin, in passes of
// about one millisecond) and COUNT (the edge counters of the port-change
// handler switched on, off or cleared).
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// PULSEIN pin, level, target: waits while the pin is at its resting level
// (`high` for 1), then counts the passes until it is back there into `target`.
void EmitPulseIn(Compiler& c, const std::string& pin, bool high, const std::string& target);
// PULSEOUT pin, level, length: the pin away from its resting level for
// `length` passes (a variable or a literal), then back at it.
void EmitPulseOut(Compiler& c, const std::string& pin, bool high, const OperandValue& length);
// COUNT n ON | OFF | RESET: counter n's on bit set or cleared, or its
// variable cleared; any other word writes nothing.
void EmitCount(Compiler& c, int counter, const std::string& action);

// The whole cycles of one pass's delay, in `microseconds` at the project's
// oscillator; nullopt when the oscillator is not above 0.
std::optional<int64_t> PulseDelayCycles(Compiler& c, int microseconds);

}  // namespace veldrano::compiler
