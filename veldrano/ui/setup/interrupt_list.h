#pragma once
// The interrupt list of the selected processor: one item per interrupt source
// whose flag bit the device has (two for the sources with two variants, the
// edges of an external interrupt or capture and compare), each with its
// description text and its priority bit. Qt-free; the interrupt window shows it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::setup {

inline constexpr int kInterruptItemLimit = 46;  // positions 0..45

struct InterruptItem {
  std::string flag;      // device flag name (InterruptFlagBits)
  std::string text;      // the list's text (InterruptSubNames)
  std::string priority;  // priority bit name; "" when the device has none
};

// Tells whether a name is a bit of the selected device.
using DeviceBitTest = std::function<bool(std::string_view name)>;

// The items in source order, at most kInterruptItemLimit of them.
std::vector<InterruptItem> BuildInterruptList(const DeviceBitTest& isDeviceBit);

// The description key of a flag name ("INT1IF" -> "INTxIF") and its digit
// ("1"; "" when the name has none).
struct DescriptionKey {
  std::string key;
  std::string number;
};
DescriptionKey KeyOfFlag(std::string_view flag);

// The priority bit's name for a flag name: INT1IF -> INT1IP.
std::string PriorityName(std::string_view flag);

}  // namespace veldrano::setup
