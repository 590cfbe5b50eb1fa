#pragma once
// The text table's rows, sorted by number.
#include <cstddef>
#include <cstdint>

namespace veldrano {

struct TextEntry {
  int32_t number;
  const char* english;
  const char* italian;  // nullptr: the English text serves
};

extern const TextEntry kTextTable[];
extern const std::size_t kTextTableSize;

}  // namespace veldrano
