#pragma once
// The QOR18 extended instruction set, as the command line and LIST set it.
#include <cstdint>

namespace halvoren {

enum class ExtendedMode : std::uint8_t {
  NotRequested,  // neither /y nor LIST PE
  On,
  Off,           // turned off explicitly
};

}  // namespace halvoren
