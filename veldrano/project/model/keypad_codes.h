#pragma once
// The codes a new project's keypad returns: each key's printed label, and
// "?" when no key is down.
#include <array>

namespace veldrano {

inline constexpr std::array<const char*, 17> kDefaultKeyCodes = {
    "1", "2", "3", "A", "4", "5", "6", "B", "7", "8", "9", "C", "*", "0", "#", "D", "?"};

}  // namespace veldrano
