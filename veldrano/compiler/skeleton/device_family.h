#pragma once
// The code family of the selected processor.
#include <string>

namespace veldrano::compiler {

// A designation that starts with "18" selects the 16-bit-core forms.
inline bool IsQor18Device(const std::string& deviceName) { return deviceName.rfind("18", 0) == 0; }

}  // namespace veldrano::compiler
