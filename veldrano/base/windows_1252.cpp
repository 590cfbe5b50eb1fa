/*
 * Converts between Windows-1252 bytes and characters through a table for bytes 0x80 to 0x9F, the
 * others having their own value as character. CharactersWithoutByte builds on the reverse
 * conversion to collect the characters that fail it.
 */
#include "veldrano/base/windows_1252.h"

#include <array>
#include <cstddef>
#include <cstdio>

namespace veldrano {

namespace {

// The characters of 0x80..0x9F.
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t Windows1252Char(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighBlock[byte - 0x80] : byte;
}

char Windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighBlock.size(); ++i)
    if (kHighBlock[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// A failed conversion also answers '?', so the real question mark has to be accepted before the
// result is compared.
bool HasWindows1252Byte(char32_t c) { return c == U'?' || Windows1252Byte(c) != '?'; }

std::string CharacterName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

void CharactersWithoutByte::Add(char32_t c) {
  // Looking in seen_ rather than in names_ compares whole characters, not pieces of their names.
  if (HasWindows1252Byte(c) || seen_.find(c) != std::u32string::npos) return;
  seen_.push_back(c);
  names_ += (names_.empty() ? "" : " ") + CharacterName(c);
}

}  // namespace veldrano
