#pragma once
// Relocation kinds: what the linker fills into a word, as numbered in the
// object file's relocation records. The operand or directive that needs a
// relocation stores its kind before evaluating; the listing shows the digits
// the kind leaves open as "?" (the mask table below).
#include <array>
#include <cstdint>

namespace halvoren {

enum class RelocKind : std::uint8_t {
  None = 0,
  Call = 1,               // CALL target (first word on QOR18)
  Goto = 2,               // GOTO target, branch specials
  High = 3,               // HIGH, SCNSTART_HIGH
  Low = 4,                // LOW, SCNSTART_LOW, 8-bit literal, data bytes
  Peripheral = 5,         // QOR17 MOVFP/MOVPF peripheral register
  Banksel = 6,            // BANKSEL
  DataWord = 8,           // a whole data word
  Bankisel = 9,           // BANKISEL
  File = 10,              // file register address
  Tris14 = 11,            // 14-bit TRIS port
  Movlr = 12,             // QOR17 MOVLR bank
  Movlb = 13,             // MOVLB bank (QOR17, QOR18)
  Goto18Second = 14,      // second word of QOR18 GOTO and CALL
  MovffSource = 15,       // MOVFF source, MOVFX
  MovffDest = 16,         // MOVFF destination, MOVSF destination
  LfsrFirst = 17,         // LFSR / SCNSTART_LFSR first word
  LfsrSecond = 18,        // LFSR / SCNSTART_LFSR second word
  RelBranch = 19,         // BRA, RCALL
  CondBranch = 20,        // BC, BN, BNC, BNN, BNOV, BNZ, BOV, BZ
  Upper = 21,             // UPPER, SCNSTART_UPPER
  AccessBit = 22,         // QOR18 access bit of a relocatable file operand
  PageselW = 23,          // PAGESELW
  PageBits = 24,          // PAGESEL, page bits of 12/14-bit LCALL and LGOTO
  SectionSizeLow = 25,    // SCNSZ_LOW
  SectionSizeHigh = 26,   // SCNSZ_HIGH
  SectionSizeUpper = 27,  // SCNSZ_UPPER
  SectionEndLow = 28,     // SCNEND_LOW
  SectionEndHigh = 29,    // SCNEND_HIGH
  SectionEndUpper = 30,   // SCNEND_UPPER
  ScnEndFirst = 31,       // SCNEND_LFSR first word
  ScnEndSecond = 32,      // SCNEND_LFSR second word
  Tris12 = 33,            // 12-bit TRIS port
};
inline constexpr std::size_t kRelocKindCount = 34;

// The listing's open digits of a relocated word: bit 3 marks the first of
// its four hexadecimal digits, bit 0 the last. Some kinds depend on the core
// or on byte packing; their rule says how.
enum class MaskRule : std::uint8_t {
  Fixed,        // `mask` on every core
  Branch,       // CALL/GOTO: d3-d4 on 12-bit and QOR18, d2-d4 on 14-bit and QOR17
  Byte,         // a byte: d3-d4, or in a packed pair the digits of each relocated byte
  BankSelect,   // BANKSEL: d4 on QOR18, the whole word elsewhere
};
struct RelocListing {
  MaskRule rule = MaskRule::Fixed;
  std::uint8_t mask = 0;
};

inline constexpr std::array<RelocListing, kRelocKindCount> kRelocListing = [] {
  constexpr std::uint8_t d1 = 8, d2 = 4, d3 = 2, d4 = 1, all = 15;
  std::array<RelocListing, kRelocKindCount> t{};
  auto set = [&t](RelocKind k, MaskRule rule, std::uint8_t mask) {
    t[static_cast<std::size_t>(k)] = RelocListing{rule, mask};
  };
  set(RelocKind::Call, MaskRule::Branch, 0);
  set(RelocKind::Goto, MaskRule::Branch, 0);
  for (RelocKind k : {RelocKind::High, RelocKind::Low, RelocKind::File, RelocKind::Upper})
    set(k, MaskRule::Byte, d3 | d4);
  set(RelocKind::Peripheral, MaskRule::Fixed, d2);
  set(RelocKind::Banksel, MaskRule::BankSelect, all);
  for (RelocKind k : {RelocKind::DataWord, RelocKind::Bankisel, RelocKind::PageselW, RelocKind::PageBits})
    set(k, MaskRule::Fixed, all);
  for (RelocKind k : {RelocKind::Tris14, RelocKind::Movlb, RelocKind::Tris12}) set(k, MaskRule::Fixed, d4);
  set(RelocKind::Movlr, MaskRule::Fixed, d3);
  for (RelocKind k : {RelocKind::Goto18Second, RelocKind::MovffSource, RelocKind::MovffDest, RelocKind::RelBranch})
    set(k, MaskRule::Fixed, d2 | d3 | d4);
  for (RelocKind k : {RelocKind::LfsrFirst, RelocKind::LfsrSecond, RelocKind::CondBranch, RelocKind::AccessBit})
    set(k, MaskRule::Fixed, d3 | d4);
  static_cast<void>(d1);
  return t;
}();

constexpr const RelocListing& ListingOf(RelocKind kind) { return kRelocListing[static_cast<std::size_t>(kind)]; }

}  // namespace halvoren
