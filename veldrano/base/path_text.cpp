#include "veldrano/base/path_text.h"

#include <cstddef>
#include <optional>

#include "veldrano/base/windows_1252.h"

namespace veldrano {

namespace {

// The length of the UTF-8 sequence that `lead` begins; 0 for no lead byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Calls `take` with each character of the path, or with nullopt for a byte
// that is no UTF-8.
template <class Take>
void ForEachPathCharacter(std::string_view path, Take take) {
  for (std::size_t i = 0; i < path.size();) {
    const auto lead = static_cast<unsigned char>(path[i]);
    const std::size_t length = SequenceLength(lead);
    bool valid = length > 0 && i + length <= path.size();
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(path[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last character are no UTF-8.
    valid = valid && !(length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) &&
            !(length == 4 && (c < 0x10000 || c > 0x10FFFF));
    if (!valid) {
      take(std::optional<char32_t>());
      ++i;
      continue;
    }
    take(std::optional<char32_t>(c));
    i += length;
  }
}

}  // namespace

std::string PathAsText(std::string_view path) {
  std::string text;
  text.reserve(path.size());
  ForEachPathCharacter(path, [&](std::optional<char32_t> c) { text.push_back(c ? Windows1252Byte(*c) : '?'); });
  return text;
}

std::string PathTextLosses(std::string_view path) {
  CharactersWithoutByte lost;
  bool undecoded = false;
  ForEachPathCharacter(path, [&](std::optional<char32_t> c) {
    if (c) {
      lost.Add(*c);
    } else {
      undecoded = true;
    }
  });
  if (!undecoded) return lost.Names();
  return lost.Names() + (lost.empty() ? "" : " ") + "bytes that are no UTF-8";
}

}  // namespace veldrano
