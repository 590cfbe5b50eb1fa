#pragma once
// The 1-Wire bus master: the start-up library (waits, reset and presence,
// byte read, byte write) and the OWRESET, OWIN, OWOUT and DS1820IN
// statements. The bus is timed by counted cycles from the oscillator.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/compiler/core/port_pin.h"

namespace veldrano::compiler {

struct Compiler;

// The bus pin: the whole text ("PORTB,3"), the port register and the bit.
using OneWirePin = PortPin;

// The pin when the bus is on and its text names a port register of the
// device, a comma and a bit from 0 to 7; nullopt otherwise (no library, and
// the statements are refused).
std::optional<OneWirePin> OneWireBusPin(Compiler& c);

// Cycles of a wait of `microseconds` at the project's oscillator, rounded
// down; 0 when the oscillator is not set.
int32_t OneWireCycles(Compiler& c, int microseconds);

// The library the start-up code writes: the waits, reset and presence, byte
// read and byte write routines.
void EmitOwWaitRoutines(Compiler& c);
void EmitOwResetRoutine(Compiler& c);
void EmitOwInRoutine(Compiler& c);
void EmitOwOutRoutine(Compiler& c);

}  // namespace veldrano::compiler
