#pragma once
// What the CCP module model saw of a program's PWM output, and timer 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ccp_module.h"
#include "simulator.h"

namespace veldrano::compiler::testing {

// Timer 1's count.
inline uint16_t Timer1(const qorsim::Simulator& sim) {
  return static_cast<uint16_t>(sim.ReadRegister("TMR1H") << 8 | sim.ReadRegister("TMR1L"));
}

// The high times of the module's output in cycles, in order, repeats
// folded; every period (rise to rise) is a failure unless `period` cycles.
inline std::vector<uint64_t> CcpHighTimes(const qorsim::CcpModule& ccp, uint64_t period) {
  const auto& out = ccp.Output();
  std::vector<uint64_t> highs;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (!out[i].level) continue;
    if (i + 2 < out.size()) {
      EXPECT_EQ(out[i + 2].quarter - out[i].quarter, 4 * period) << i;
    }
    const uint64_t high = (out[i + 1].quarter - out[i].quarter) / 4;
    if (highs.empty() || highs.back() != high) highs.push_back(high);
  }
  return highs;
}

}  // namespace veldrano::compiler::testing
