#pragma once
// The processor cores, as numbered in the device table, with the facts the
// assembler needs of each beside them.
#include <array>
#include <cstdint>

namespace halvoren {

enum class Core : std::uint8_t {
  None = 0,    // no processor selected
  Bits12 = 1,  // 12-bit instruction words
  Bits14 = 2,  // 14-bit instruction words
  Qor17a = 3,  // QOR17 without multiplier (17C42)
  Qor17b = 4,  // QOR17
  Data8 = 5,   // no instruction set, 8-bit words
  Data16 = 6,  // no instruction set, 16-bit words
  Qor18 = 7,   // QOR18, byte-addressed program memory
};
inline constexpr std::size_t kCoreCount = 8;

struct CoreInfo {
  int wordBits = 8;              // program word width in bits
  std::int32_t wordMask = 0;     // mask of a stored program word, 0 for no core
  std::uint32_t objectWidth = 0; // program width written into the object file
  int addressUnit = -1;          // 1 word-addressed, 0 byte-addressed, 2 QOR18; -1 left as it is
};

inline constexpr std::array<CoreInfo, kCoreCount> kCoreInfo{{
    {8, 0, 0, -1},             // None
    {12, 0xFFF, 12, 1},        // Bits12
    {14, 0x3FFF, 14, 1},       // Bits14
    {16, 0xFFFF, 16, 1},       // Qor17a
    {16, 0xFFFF, 16, 1},       // Qor17b
    {8, 0xFF, 8, 0},           // Data8
    {16, 0xFFFF, 16, 0},       // Data16
    {8, 0xFFFF, 8, 2},         // Qor18
}};

// The core of a code; bit 7 is not part of it, codes outside the table give None.
constexpr Core CoreOfCode(int code) {
  const int c = code & 0x7F;
  return static_cast<std::size_t>(c) < kCoreCount ? static_cast<Core>(c) : Core::None;
}
constexpr const CoreInfo& InfoOf(Core core) { return kCoreInfo[static_cast<std::size_t>(core)]; }
constexpr bool IsQor17(Core core) { return core == Core::Qor17a || core == Core::Qor17b; }

}  // namespace halvoren
