#pragma once
#include <array>
#include <string>

namespace veldrano::compiler {

// The words of one statement: entry 0 is the keyword, target or label;
// entries after the last word are empty.
inline constexpr std::size_t kLineTokenCount = 31;
using LineTokenArray = std::array<std::string, kLineTokenCount>;

}  // namespace veldrano::compiler
