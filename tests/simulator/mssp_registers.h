#pragma once
// The MSSP's first control register: SSPCON, or SSPCON1 where the device
// names it so.
#include <cstdint>

#include "simulator.h"

namespace qorsim {

inline uint32_t SspControlAddress(const Simulator& sim) {
  return sim.Registers().count("SSPCON") ? sim.RegisterAddress("SSPCON") : sim.RegisterAddress("SSPCON1");
}

// The registers the I2C models use.
struct MsspI2cRegisters {
  uint32_t sspbuf = 0, sspstat = 0, sspcon = 0, sspcon2 = 0, sspadd = 0, pir1 = 0;

  static MsspI2cRegisters Find(const Simulator& sim) {
    return {sim.RegisterAddress("SSPBUF"), sim.RegisterAddress("SSPSTAT"), SspControlAddress(sim),
            sim.RegisterAddress("SSPCON2"), sim.RegisterAddress("SSPADD"),  sim.RegisterAddress("PIR1")};
  }
  // `cell` is the register at `address`.
  static bool Is(const Simulator& sim, uint32_t cell, uint32_t address) {
    return static_cast<int64_t>(cell) == sim.CellOf(address);
  }
};

}  // namespace qorsim
