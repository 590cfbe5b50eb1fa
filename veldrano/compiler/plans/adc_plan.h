#pragma once
// The names of the A/D converter's start bit, the last one a chip has
// being the one a conversion sets. A chip with none cannot read.
#include <array>

namespace veldrano::compiler {

inline constexpr std::array<const char*, 4> kAdcStartBits = {"GO", "G0", "go_ndone", "go/ndone"};

}  // namespace veldrano::compiler
