#pragma once
// The number a page's store takes from an edited text.
#include <cstdint>
#include <string_view>

namespace veldrano::sheet {

// The text's leading decimal number (0 when it has none, no exponent), rounded
// to the nearest whole number, halves to the even neighbour: "12abc" is 12,
// "2.5" and "2.5e3" are 2.
double TypedNumber(std::string_view text);

// TypedNumber held inside [low, high].
int32_t TypedNumberIn(std::string_view text, int32_t low, int32_t high);

// TypedNumber held inside a 16-bit signed field.
int16_t ClampedInteger(std::string_view text);

}  // namespace veldrano::sheet
