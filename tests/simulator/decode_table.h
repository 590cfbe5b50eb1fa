#pragma once
// Opcode tables: the first entry whose mask and match fit a word decodes it.
#include <cstdint>
#include <vector>

namespace qorsim {

template <class Kind>
struct OpEntry {
  uint16_t mask;
  uint16_t match;
  Kind kind;
  int cycles;  // without the extra cycle of a taken skip, branch or PC write
  int words;
};

// Index of each word's entry for all 2^bits words, -1 where none fits.
template <class Kind>
std::vector<int16_t> BuildDecodeIndex(const std::vector<OpEntry<Kind>>& table, int bits) {
  std::vector<int16_t> index(std::size_t{1} << bits, -1);
  for (std::size_t word = 0; word < index.size(); ++word)
    for (std::size_t i = 0; i < table.size(); ++i)
      if ((word & table[i].mask) == table[i].match) {
        index[word] = static_cast<int16_t>(i);
        break;
      }
  return index;
}

}  // namespace qorsim
