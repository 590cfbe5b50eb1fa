#pragma once
// The graphic LCD's connections as the settings give them, and the strobe and
// reset waits of the driver from the oscillator.
#include <cstdint>
#include <optional>
#include <string>

namespace veldrano::compiler {

struct Compiler;

struct GlcdWiring {
  std::string dataPort;  // the bus's port register: "PORTB" of "PORTB0/7"
  // Control pins as bit operands ("PORTC,0").
  std::string di, rw, e, cs1, cs2, reset;
};

// The wiring when the bus names a port of the device (text before its "/",
// less the low bit number) and each control pin is a pin of the device
// ("PORTC,0"); nullopt otherwise.
std::optional<GlcdWiring> GlcdWiringOf(Compiler& c);

// Instruction cycles in 4 us rounded down (reset pulse) and in 2 us rounded
// half to even (strobe phases); 0 when the oscillator is not set.
int32_t GlcdResetCycles(Compiler& c);
int32_t GlcdStrobeCycles(Compiler& c);

}  // namespace veldrano::compiler
