/*
 * Keeps one bit per address for used program bytes and valid registers, plus a ROM limit and a
 * list of bad ranges. Marks and checks report through the shared reporter and then carry on. The
 * used map covers a single 64K segment, so addresses are reduced to 16 bits and the caller has to
 * clear or refill it when the segment changes.
 */
#include "halvoren/output/memory_maps.h"

#include <algorithm>
#include <cstdio>

namespace halvoren {
namespace {

constexpr int kErrorOverwriting = 118;   // Error[118]
constexpr int kWarningBadRam = 219;      // Warning[219]
constexpr int kWarningBadRom = 228;      // Warning[228]

std::string Hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

void MemoryMaps::MarkUsed(uint32_t byteAddress, bool wordAddressed) {
  uint32_t a = byteAddress & 0xFFFF;
  uint8_t bit = static_cast<uint8_t>(1u << (a & 7));
  // Reports the full address, not the reduced one: byte 0x0A gives 000A, or 0005 as a word. The
  // bit is set either way.
  if (used_[a / 8] & bit) reporter_.Report(kErrorOverwriting, Hex4(wordAddressed ? byteAddress / 2 : byteAddress));
  used_[a / 8] |= bit;
}

bool MemoryMaps::IsUsed(uint32_t byteAddress) const {
  uint32_t a = byteAddress & 0xFFFF;
  return used_[a / 8] & (1u << (a & 7));
}

// Tests whole map bytes, so 64 addresses from 0x40 read bytes 8 to 15. A count below 8 still reads
// one byte, and the end is held to the map's size.
bool MemoryMaps::AnyUsed(uint32_t start, uint32_t count) const {
  uint32_t first = (start & 0xFFFF) / 8;
  uint32_t bytes = std::max<uint32_t>(1, count / 8);
  uint32_t end = std::min<uint32_t>(first + bytes, used_.size());
  return std::any_of(used_.begin() + first, used_.begin() + end, [](uint8_t b) { return b != 0; });
}

bool MemoryMaps::ByteAllUnused(uint32_t byteAddress) const { return used_[(byteAddress & 0xFFFF) / 8] == 0; }

bool MemoryMaps::ByteAllUsed(uint32_t byteAddress) const { return used_[(byteAddress & 0xFFFF) / 8] == 0xFF; }

void MemoryMaps::ClearUsedMap() { used_.fill(0); }

void MemoryMaps::MarkRunUsed(uint32_t first, uint32_t last) {
  // The 0xFFFF bound keeps the index inside the map and ends the loop even for the largest
  // possible last.
  for (uint32_t a = first; a <= last && a <= 0xFFFF; ++a) used_[a / 8] |= static_cast<uint8_t>(1u << (a & 7));
}

void MemoryMaps::CheckRamAddress(uint32_t registerAddress) {
  if (maxRam == -1) return;
  uint32_t r = registerAddress & 0xFFFF;
  // The size test precedes the lookup, since maxRam may exceed the 4096 mapped registers.
  bool valid = r <= static_cast<uint32_t>(maxRam) && r < kRamAddresses && (ram_[r / 8] & (1u << (r & 7)));
  if (!valid) reporter_.Report(kWarningBadRam, "");
}

void MemoryMaps::ResetRamMap() {
  // With no limit in force the old bits stay, and CheckRamAddress ignores them.
  if (maxRam != -1) ram_.fill(0xFF);
}

void MemoryMaps::MarkBadRam(uint32_t registerAddress) {
  if (registerAddress < kRamAddresses) ram_[registerAddress / 8] &= static_cast<uint8_t>(~(1u << (registerAddress & 7)));
}

// Returns after the first hit, so an address gives at most one warning even when ranges overlap.
void MemoryMaps::CheckRomAddress(uint32_t programAddress) {
  if (maxRom != -1 && programAddress > static_cast<uint32_t>(maxRom)) {
    reporter_.Report(kWarningBadRom, "");
    return;
  }
  for (auto range = badRom_.rbegin(); range != badRom_.rend(); ++range) {
    if (range->low <= programAddress && programAddress <= range->high) {
      reporter_.Report(kWarningBadRom, "");
      return;
    }
  }
}

void MemoryMaps::AddBadRom(uint32_t low, uint32_t high) { badRom_.push_back({low, high}); }

void MemoryMaps::ClearBadRom() { badRom_.clear(); }

}  // namespace halvoren
