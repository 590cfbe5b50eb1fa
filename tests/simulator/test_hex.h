#pragma once
// Builds INHX32 text from program words, for tests that load programs the
// way the assembler's output would be loaded.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qorsim::testing {

struct Chunk {
  uint32_t byteAddress;
  std::vector<uint16_t> words;
};

inline std::string Record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
  std::string line = ":";
  char buf[16];
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  line += buf;
  for (uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    sum += b;
  }
  std::snprintf(buf, sizeof buf, "%02X", (256 - sum % 256) % 256);
  return line + buf + "\r\n";
}

inline std::string ToHex(const std::vector<Chunk>& chunks) {
  std::string text;
  uint32_t upper = 0xFFFFFFFF;
  for (const Chunk& c : chunks) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : c.words) {
      bytes.push_back(static_cast<uint8_t>(w));
      bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
      uint32_t at = c.byteAddress + static_cast<uint32_t>(i);
      if ((at >> 16) != upper) {
        upper = at >> 16;
        text += Record(4, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
      }
      std::size_t n = std::min<std::size_t>(16, bytes.size() - i);
      text += Record(0, static_cast<uint16_t>(at), {bytes.begin() + i, bytes.begin() + i + n});
    }
  }
  return text + ":00000001FF\r\n";
}

}  // namespace qorsim::testing
