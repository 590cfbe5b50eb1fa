#pragma once
// Report lengths from a HID report descriptor, as the HID terminal counts
// them: the longest report of each kind in bytes, the report-identifier byte
// included (0 when the device has no report of that kind).
#include <cstdint>
#include <vector>

namespace veldrano::tools {

struct ReportLengths {
  int input = 0;
  int output = 0;
  bool numbered = false;  // the descriptor gives report identifiers
};

// Items cut short at the end of the descriptor are ignored.
ReportLengths ParseReportLengths(const std::vector<std::uint8_t>& descriptor);

}  // namespace veldrano::tools
