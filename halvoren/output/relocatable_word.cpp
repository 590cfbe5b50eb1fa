/*
 * Replaces with "?" the hexadecimal digits of a listed word that relocation leaves open: the
 * relocation kind, core and byte packing give a four-bit mask, which is then applied to the
 * digits.
 */
#include "halvoren/output/relocatable_word.h"

namespace halvoren {
namespace {

// Bit 3 marks d1, bit 0 marks d4.
constexpr unsigned kD1 = 8, kD2 = 4, kD3 = 2, kD4 = 1, kAll = 15;

unsigned HiddenDigits(RelocKind kind, Core core, bool packed, bool ownReloc, bool otherReloc) {
  const RelocListing& listing = ListingOf(kind);
  switch (listing.rule) {
    case MaskRule::Fixed: return listing.mask;
    case MaskRule::Branch:
      if (core == Core::Bits12 || core == Core::Qor18) return kD3 | kD4;
      return core >= Core::Bits14 && core <= Core::Qor17b ? kD2 | kD3 | kD4 : 0;
    case MaskRule::Byte: {
      if (!packed) return listing.mask;
      unsigned hidden = 0;
      // The byte's own mark hides the first two digits on Qor18 and the last two elsewhere, so
      // both marks together hide all four.
      if (ownReloc) hidden |= core == Core::Qor18 ? kD1 | kD2 : kD3 | kD4;
      if (otherReloc) hidden |= core == Core::Qor18 ? kD3 | kD4 : kD1 | kD2;
      return hidden;
    }
    case MaskRule::BankSelect: return core == Core::Qor18 ? kD4 : kAll;
  }
  return 0;
}

}  // namespace

std::string FormatRelocatableWord(std::string digits, RelocKind relocKind, Core core, bool packed, bool ownReloc,
                                  bool otherReloc) {
  const unsigned hidden = HiddenDigits(relocKind, core, packed, ownReloc, otherReloc);
  for (std::size_t i = 0; i < 4 && i < digits.size(); ++i)
    if (hidden & (8u >> i)) digits[i] = '?';
  return digits;
}

}  // namespace halvoren
