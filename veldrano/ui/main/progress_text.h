#pragma once
// What the progress window shows for a value of a total.
#include <cstdint>
#include <string>

namespace veldrano::ui {

// value x 100 / max, rounded to the nearest whole number with halves to the
// even neighbour; 0 for a max of 0 (nothing to divide by). The product is
// taken in 64 bits, so large totals do not overflow.
int32_t ProgressPercent(int64_t value, int64_t max);

// caption & "  " & percent & " %".
std::string ProgressCaption(const std::string& caption, int32_t percent);

}  // namespace veldrano::ui
