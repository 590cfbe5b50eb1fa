#pragma once
// Intel HEX images (INHX32 and INHX8M): bytes at byte addresses.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

namespace qorsim {

struct HexImage {
  std::map<uint32_t, uint8_t> bytes;  // byte address -> byte

  // The little-endian word at byte address 2 * wordIndex, or `erased` where
  // neither byte was given (a missing half keeps its erased half).
  uint16_t Word(uint32_t wordIndex, uint16_t erased) const;
};

// Parses HEX text; throws SimError naming the line on a malformed record,
// a bad checksum, an unknown record type or a missing end record.
HexImage ParseHex(const std::string& text);

// Reads and parses a HEX file; throws SimError when it cannot be read.
HexImage LoadHexFile(const std::filesystem::path& file);

}  // namespace qorsim
