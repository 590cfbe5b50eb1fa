#pragma once
// The code family of the selected processor.
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {

struct Compiler;

using veldrano::IsQor18Device;

// The 12-bit core: OPTION is written by its own instruction, not mapped in
// data memory. That core has no SUBLW, no RETURN (a return is RETLW) and no
// interrupts. Leaves FoundRegister as it was.
bool IsTwelveBitCore(Compiler& c);

}  // namespace veldrano::compiler
