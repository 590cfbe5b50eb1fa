#include "veldrano/ui/main/progress_text.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {

int32_t ProgressPercent(int64_t value, int64_t max) {
  if (max == 0) return 0;
  const double share = static_cast<double>(value * 100) / static_cast<double>(max);
  return static_cast<int32_t>(vb::RoundHalfEven(share));
}

std::string ProgressCaption(const std::string& caption, int32_t percent) {
  return caption + "  " + std::to_string(percent) + " %";
}

}  // namespace veldrano::ui
