#pragma once
// The device load of a compile.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

// LoadDevice for DeviceName, then the vector origins; -1 on success, 0 after
// the loader reported the failure.
int16_t LoadCompileDevice(Compiler& c);

}  // namespace veldrano::compiler
