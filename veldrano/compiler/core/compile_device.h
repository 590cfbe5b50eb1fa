#pragma once
// The device load of a compile.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

// LoadDevice for DeviceName, then the vector origins: true on success, false after
// the loader reported the failure.
bool LoadCompileDevice(Compiler& c);

// A counted error for each vector origin of the loaded device that is no
// address of its program memory, naming the file it was read from.
void ReportBadVectorOrigins(Compiler& c);

}  // namespace veldrano::compiler
