#include "halvoren/output/relocatable_word.h"

namespace halvoren {
namespace {

// Bit 3 marks d1, bit 0 marks d4.
constexpr unsigned kD1 = 8, kD2 = 4, kD3 = 2, kD4 = 1, kAll = 15;

unsigned HiddenDigits(int kind, int core, bool packed, bool ownReloc, bool otherReloc) {
  switch (kind) {
    case 1: case 2:
      if (core == 1 || core == 7) return kD3 | kD4;
      return core >= 2 && core <= 4 ? kD2 | kD3 | kD4 : 0;
    case 3: case 4: case 10: case 21: {
      if (!packed) return kD3 | kD4;
      unsigned hidden = 0;
      if (ownReloc) hidden |= core == 7 ? kD1 | kD2 : kD3 | kD4;
      if (otherReloc) hidden |= core == 7 ? kD3 | kD4 : kD1 | kD2;
      return hidden;
    }
    case 5: return kD2;
    case 6: return core == 7 ? kD4 : kAll;
    case 8: case 9: case 23: case 24: return kAll;
    case 11: case 13: case 33: return kD4;
    case 12: return kD3;
    case 14: case 15: case 16: case 19: return kD2 | kD3 | kD4;
    case 17: case 18: case 20: case 22: return kD3 | kD4;
    default: return 0;
  }
}

}  // namespace

std::string FormatRelocatableWord(std::string digits, int relocKind, int core, bool packed, bool ownReloc,
                                  bool otherReloc) {
  const unsigned hidden = HiddenDigits(relocKind, core, packed, ownReloc, otherReloc);
  for (std::size_t i = 0; i < 4 && i < digits.size(); ++i)
    if (hidden & (8u >> i)) digits[i] = '?';
  return digits;
}

}  // namespace halvoren
