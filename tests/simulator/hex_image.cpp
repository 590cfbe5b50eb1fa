#include "hex_image.h"

#include <cstdio>

#include "common/profile_file.h"
#include "sim_error.h"

namespace qorsim {

std::string HexText(unsigned long value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*lX", digits, value);
  return buf;
}

uint16_t HexImage::Word(uint32_t wordIndex, uint16_t erased) const {
  uint32_t at = wordIndex * 2;
  auto low = bytes.find(at);
  auto high = bytes.find(at + 1);
  uint16_t word = erased;
  if (low != bytes.end()) word = (word & 0xFF00) | low->second;
  if (high != bytes.end()) word = (word & 0x00FF) | (high->second << 8);
  return word;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

[[noreturn]] void Fail(std::size_t lineNumber, const std::string& why) {
  throw SimError("HEX line " + std::to_string(lineNumber) + ": " + why);
}

}  // namespace

HexImage ParseHex(const std::string& text) {
  HexImage image;
  uint32_t base = 0;
  bool ended = false;
  std::size_t lineNumber = 0;
  for (const std::string& raw : common::SplitLines(text)) {
    ++lineNumber;
    std::string line = raw;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    if (ended) Fail(lineNumber, "record after the end record");
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) Fail(lineNumber, "malformed record");
    std::vector<uint8_t> rec;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
      int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
      if (hi < 0 || lo < 0) Fail(lineNumber, "malformed record");
      rec.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    unsigned count = rec[0];
    if (rec.size() != count + 5u) Fail(lineNumber, "byte count does not match the record");
    unsigned sum = 0;
    for (uint8_t b : rec) sum += b;
    if (sum % 256 != 0) Fail(lineNumber, "checksum mismatch");
    uint32_t offset = (rec[1] << 8) | rec[2];
    switch (rec[3]) {
      case 0x00:
        for (unsigned i = 0; i < count; ++i) image.bytes[base + ((offset + i) & 0xFFFF)] = rec[4 + i];
        break;
      case 0x01:
        ended = true;
        break;
      case 0x02:
        if (count != 2) Fail(lineNumber, "malformed segment address record");
        base = ((rec[4] << 8) | rec[5]) << 4;
        break;
      case 0x04:
        if (count != 2) Fail(lineNumber, "malformed linear address record");
        base = ((rec[4] << 8) | rec[5]) << 16;
        break;
      case 0x03:
      case 0x05:
        break;  // start addresses mean nothing to these cores
      default:
        Fail(lineNumber, "unknown record type " + std::to_string(rec[3]));
    }
  }
  if (!ended) throw SimError("HEX text has no end record");
  return image;
}

HexImage LoadHexFile(const std::filesystem::path& file) {
  auto bytes = common::ReadFileBytes(file);
  if (!bytes) throw SimError("cannot read " + file.string());
  return ParseHex(*bytes);
}

}  // namespace qorsim
