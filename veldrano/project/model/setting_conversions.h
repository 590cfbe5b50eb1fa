#pragma once
// Conversions of the settings readers. An empty optional means "does not
// convert": the reader then leaves the setting as it was (or, in the older
// reader, stops).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrano {

// The leading number (blanks skipped anywhere), rounded half to even and
// range-checked; a text without a number reads 0.
std::optional<uint8_t> LeadingByte(std::string_view text);
std::optional<int16_t> LeadingInteger(std::string_view text);
std::optional<int32_t> LeadingLong(std::string_view text);
double LeadingReal(std::string_view text);

// The whole text (blanks around it aside) must be a number.
std::optional<uint8_t> StrictByte(std::string_view text);
std::optional<int16_t> StrictInteger(std::string_view text);

// "True"/"False" in any case give -1/0; a number gives 0 when zero, else -1.
std::optional<int16_t> TruthFlag(std::string_view text);

// -1 when the leading number is not 0, else 0.
int16_t LeadingFlag(std::string_view text);

}  // namespace veldrano
