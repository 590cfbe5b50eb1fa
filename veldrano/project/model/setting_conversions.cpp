/*
 * Turns setting texts into numbers and flags through the vb runtime helpers: the Leading forms
 * parse with vb::Val, while the Strict ones use conversions that can fail on the text itself.
 */
#include "veldrano/project/model/setting_conversions.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano {
namespace {

std::optional<uint8_t> ByteOf(double value) {
  double r = vb::RoundHalfEven(value);
  // The range is checked after rounding: 255.4 gives 255, but 255.5 rounds to 256 and is refused.
  // The negated test refuses NaN as well.
  if (!(r >= 0 && r <= 255)) return std::nullopt;
  return static_cast<uint8_t>(r);
}

}  // namespace

std::optional<uint8_t> LeadingByte(std::string_view text) { return ByteOf(vb::Val(text)); }
std::optional<int16_t> LeadingInteger(std::string_view text) { return vb::CInt(vb::Val(text)); }
std::optional<int32_t> LeadingLong(std::string_view text) { return vb::CLng(vb::Val(text)); }
double LeadingReal(std::string_view text) { return vb::Val(text); }

std::optional<uint8_t> StrictByte(std::string_view text) {
  auto value = vb::CDbl(text);
  if (!value) return std::nullopt;
  return ByteOf(*value);
}

std::optional<int16_t> StrictInteger(std::string_view text) { return vb::CInt(text); }

std::optional<int16_t> TruthFlag(std::string_view text) {
  std::string trimmed = vb::Trim(text);
  if (vb::SameText(trimmed, "true")) return -1;
  if (vb::SameText(trimmed, "false")) return 0;
  // Only zero or not matters here, so 40000 gives -1 although it would not fit an int16_t.
  auto value = vb::CDbl(trimmed);
  if (!value) return std::nullopt;
  return static_cast<int16_t>(*value == 0 ? 0 : -1);
}

int16_t LeadingFlag(std::string_view text) { return vb::Val(text) != 0 ? -1 : 0; }

}  // namespace veldrano
