#pragma once
// The device load of a compile.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

// LoadDevice for DeviceName, then the vector origins: true on success, false after
// the loader reported the failure.
bool LoadCompileDevice(Compiler& c);

}  // namespace veldrano::compiler
