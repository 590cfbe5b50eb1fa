#pragma once
// What the source says about memory: the used-address map of the current 64K
// program segment (catches overwrites), the RAM map of __MAXRAM/__BADRAM and
// the ROM limit and bad ranges of __MAXROM/__BADROM.
#include <array>
#include <cstdint>
#include <vector>

#include "halvoren/diag/diagnostic_reporter.h"

namespace halvoren {

class MemoryMaps {
 public:
  explicit MemoryMaps(DiagnosticReporter& reporter) : reporter_(reporter) {}

  // Used-address map: one bit per byte address modulo 65536.
  // MarkUsed reports Error[118] with the address when the byte was used already:
  // the word address (byte address / 2) when `wordAddressed`, else the byte address,
  // in at least four hexadecimal digits.
  void MarkUsed(uint32_t byteAddress, bool wordAddressed);
  bool IsUsed(uint32_t byteAddress) const;
  // Whether any of `count` addresses from `start` is used (both multiples of 8).
  bool AnyUsed(uint32_t start, uint32_t count) const;
  bool ByteAllUnused(uint32_t byteAddress) const;
  bool ByteAllUsed(uint32_t byteAddress) const;
  void ClearUsedMap();
  // Marks offsets first..last (inclusive, within the segment) without any report.
  void MarkRunUsed(uint32_t first, uint32_t last);

  // RAM map. MaxRam -1 means no map in force (set at each pass start).
  int32_t maxRam = -1;
  void CheckRamAddress(uint32_t registerAddress);  // Warning[219]
  void ResetRamMap();                              // every bit valid when MaxRam is set
  void MarkBadRam(uint32_t registerAddress);

  // ROM limit and bad ranges. MaxRom -1 means no limit in force.
  int32_t maxRom = -1;
  void CheckRomAddress(uint32_t programAddress);  // Warning[228]
  void AddBadRom(uint32_t low, uint32_t high);
  void ClearBadRom();

  // The pass start: no RAM map and no ROM limit (the map bits and ranges stay).
  void ResetLimits() { maxRam = maxRom = -1; }

 private:
  static constexpr uint32_t kRamAddresses = 4096;

  DiagnosticReporter& reporter_;
  std::array<uint8_t, 65536 / 8> used_{};
  std::array<uint8_t, kRamAddresses / 8> ram_{};
  struct RomRange { uint32_t low, high; };
  std::vector<RomRange> badRom_;  // oldest first; searched newest first
};

}  // namespace halvoren
