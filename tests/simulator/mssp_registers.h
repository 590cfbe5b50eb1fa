#pragma once
// The MSSP's first control register: SSPCON, or SSPCON1 where the device
// names it so.
#include <cstdint>

#include "simulator.h"

namespace qorsim {

inline uint32_t SspControlAddress(const Simulator& sim) {
  return sim.Registers().count("SSPCON") ? sim.RegisterAddress("SSPCON") : sim.RegisterAddress("SSPCON1");
}

}  // namespace qorsim
