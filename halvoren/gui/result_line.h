#pragma once
// The line and bar colour that tell how a run ended.
#include <cstdint>
#include <string>

namespace halvoren::gui {

struct ResultLine {
  std::string text;
  std::uint32_t barColor;  // 0xRRGGBB
};

inline constexpr std::uint32_t kLime = 0x00FF00;
inline constexpr std::uint32_t kRed = 0xFF0000;

// `result` as AssembleCommandLine returns it (-1 after a run-time error).
ResultLine ResultLineFor(bool userAbort, std::int64_t result);

}  // namespace halvoren::gui
