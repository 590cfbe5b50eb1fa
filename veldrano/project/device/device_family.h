#pragma once
// The code family of a processor designation.
#include <string_view>

namespace veldrano {

// A designation that starts with "18" selects the 16-bit-core forms.
constexpr bool IsQor18Device(std::string_view deviceName) { return deviceName.starts_with("18"); }

}  // namespace veldrano
