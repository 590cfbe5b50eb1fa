#pragma once
// The project check of the I2C slave's address, which the start-up code
// assigns to its register.
namespace veldrano::compiler {

struct Compiler;

// Refuses, at the line the start-up code is written at, an address that is
// no byte, when the start-up code writes the slave's library.
void CheckI2cSlaveAddress(Compiler& c);

}  // namespace veldrano::compiler
