#include "veldrano/sheet/pages/typed_number.h"

#include <algorithm>
#include <limits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

double TypedNumber(std::string_view text) { return vb::RoundHalfEven(LeadingNumber(text)); }

int32_t TypedNumberIn(std::string_view text, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp(TypedNumber(text), static_cast<double>(low), static_cast<double>(high)));
}

int16_t ClampedInteger(std::string_view text) {
  return static_cast<int16_t>(
      TypedNumberIn(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace veldrano::sheet
