#pragma once
// The COUNT interrupt routine: the port-change handler that counts edges for
// the enabled counters.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// The port bit of counter `counter` (0 to 3): bits 0 to 3 of GPIO on the
// 12-series, else bits 4 to 7 of PORTB.
int CounterPinBit(const std::string& deviceName, int counter);

// The pin's name as the register map holds it; empty without the port.
std::string CounterPinName(Compiler& c, int counter);

// The handler's copy of the counters' port: read once, each counter judges
// its pin there against the level it saw last.
inline constexpr const char* kCounterPortCopy = "CnT_Port";

// Written after the passes when a counter is enabled.
void EmitCountRoutine(Compiler& c);

}  // namespace veldrano::compiler
