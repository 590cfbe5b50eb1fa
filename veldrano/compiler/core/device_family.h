#pragma once
// The code family of the selected processor.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// A designation that starts with "18" selects the 16-bit-core forms.
inline bool IsQor18Device(const std::string& deviceName) { return deviceName.rfind("18", 0) == 0; }

// The 12-bit core: OPTION is written by its own instruction, not mapped in
// data memory. That core has no SUBLW, no RETURN (a return is RETLW) and no
// interrupts. Leaves FoundRegister as it was.
bool IsTwelveBitCore(Compiler& c);

}  // namespace veldrano::compiler
