#pragma once
// The counts of one pass's diagnostics. A part of the assembler's state
// record; the diagnostics module zeroes it at each pass start. 64 bits: a
// loop of directives that each give an error per word never wraps them.
#include <cstdint>

namespace halvoren {

struct DiagnosticCounts {
  std::int64_t ErrorsReported = 0;
  std::int64_t WarningsReported = 0;
  std::int64_t WarningsSuppressed = 0;
  std::int64_t MessagesReported = 0;
  std::int64_t MessagesSuppressed = 0;
};

}  // namespace halvoren
