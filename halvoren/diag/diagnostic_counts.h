#pragma once
// The counts of one pass's diagnostics. A part of the assembler's state
// record; the diagnostics module zeroes it at each pass start.
#include <cstdint>

namespace halvoren {

struct DiagnosticCounts {
  std::int32_t ErrorsReported = 0;
  std::int32_t WarningsReported = 0;
  std::int32_t WarningsSuppressed = 0;
  std::int32_t MessagesReported = 0;
  std::int32_t MessagesSuppressed = 0;
};

}  // namespace halvoren
