#pragma once
// The dot-matrix display: one or two chips of four characters on an 8-bit
// data bus (a whole port), address lines A0 to A2 (A2 high: characters, low:
// control register), a chip select (high: first chip) and read and write
// strobes. The MATRIX statements' emitters are declared in
// peripheral_emitters.h.
#include <optional>
#include <string>

#include "veldrano/compiler/core/port_pin.h"

namespace veldrano::compiler {

struct Compiler;

struct MatrixWiring {
  std::string bus;  // the port register of the data bus ("PORTD" of "PORTD0/7")
  PortPin a0, a1, a2, ce1, rd, wr;
};

// The wiring when every pin setting names a pin of the device and the bus a
// whole port ("PORTD0/7"); nullopt otherwise. The enable is not read.
std::optional<MatrixWiring> MatrixWiringOf(Compiler& c);

// The library the start-up code writes.
void EmitMatrixLibrary(Compiler& c);

}  // namespace veldrano::compiler
