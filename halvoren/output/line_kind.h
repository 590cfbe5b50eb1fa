#pragma once
// The kind byte of a line record in the symbolic-debug file: two bits for a
// line of source, whole values for the lines the listing adds.
#include <cstdint>

namespace halvoren {

inline constexpr std::uint8_t kLineFirstOfSource = 0x80;  // first listing line of a source line
inline constexpr std::uint8_t kLineStoredNoByte = 0x10;   // no byte stored for the line yet
inline constexpr std::uint8_t kLineSourceStart = kLineFirstOfSource | kLineStoredNoByte;
inline constexpr std::uint8_t kLineListingOnly = 2;         // page headers, symbol table, memory map
inline constexpr std::uint8_t kLineFirstPageHeader = 255;  // the one record of the first page header

// The kind of the listing lines that continue a source line.
constexpr std::uint8_t ContinuedLine(std::uint8_t kind) {
  return static_cast<std::uint8_t>(kind & ~kLineFirstOfSource);
}

}  // namespace halvoren
