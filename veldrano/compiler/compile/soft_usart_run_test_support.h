#pragma once
// Runs of the software serial line: a train of frames on its receive pin,
// and the one error that names a rate the line cannot keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "pin_waveform.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler::testing {

// `count` frames of `byte`, the first falling at `from`, each `gap` cycles
// after the one before; the line idles high.
inline qorsim::PinLevels FrameTrain(uint8_t byte, int count, uint64_t from, uint64_t gap, double bit) {
  qorsim::PinLevels levels = {{0, true}};
  for (int i = 0; i < count; ++i, from += gap)
    for (const auto& step : qorsim::SerialFrameLevels({byte}, from, bit))
      if (step.first > 0) levels.push_back(step);
  return levels;
}

// A refused rate: one error, and it names the rate.
inline void ExpectOneErrorNamingTheRate(const CellBuild& b, const std::string& baud) {
  const std::string named = "USART " + baud + " - " + LoadText(18);
  EXPECT_EQ(b.errors, 1) << Dump(b);
  EXPECT_EQ(std::count_if(b.diagnostics.begin(), b.diagnostics.end(),
                          [&](const std::string& d) { return d.ends_with(named); }),
            1)
      << Dump(b);
}

}  // namespace veldrano::compiler::testing
