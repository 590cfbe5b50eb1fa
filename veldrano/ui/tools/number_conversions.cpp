/*
 * Converts one signed 32-bit number between hexadecimal, binary, character and decimal texts, and
 * holds the length and key limits of the boxes. Hexadecimal links the others: DecBin expands the
 * digits HexFormat gives, while PairChars and CharsHex go between hexadecimal digits and
 * characters. Nothing is kept between calls; a text that cannot be converted comes back as an
 * empty optional or as 0.
 */
#include "veldrano/ui/tools/number_conversions.h"

#include <array>
#include <limits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano::tools {

namespace {

struct BoxRule {
  int longest;
  bool (*key)(int code);
};

bool HexKey(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == 8; }
bool BinKey(int c) { return c == '0' || c == '1' || c == 8; }
bool AnyKey(int) { return true; }
bool DecKey(int c) { return (c >= '0' && c <= '9') || c == 8; }

// By box index: Hex, Bin, Asc, Dec.
constexpr std::array<BoxRule, kConverterBoxCount> kRules = {{{8, HexKey}, {32, BinKey}, {4, AnyKey}, {12, DecKey}}};

const BoxRule& Rule(ConverterBox box) { return kRules[static_cast<std::size_t>(box)]; }

constexpr double kLargest = std::numeric_limits<int32_t>::max();

}  // namespace

int LongestText(ConverterBox box) { return Rule(box).longest; }

bool KeyAccepted(ConverterBox box, int code) { return Rule(box).key(code); }

bool WithinRange(ConverterBox box, std::string_view text) {
  switch (box) {
    case ConverterBox::Hex:
    case ConverterBox::Asc:
      return static_cast<int>(text.size()) <= LongestText(box);
    case ConverterBox::Bin:
      // BinDec returns a double, which holds even 32 ones (4294967295) exactly, so the value is
      // compared before anything narrows it to 32 bits.
      return BinDec(text) <= kLargest;
    case ConverterBox::Dec:
      return text.empty() || DecimalValue(text).has_value();
  }
  return false;
}

std::string HexFormat(int32_t value) { return vb::Hex(value); }

std::optional<int32_t> HexValue(const std::string& text, MessageBox& messages) {
  if (text.empty()) return 0;
  try {
    return Hex_to_Dec(text, messages);
  } catch (const HexConversionError&) {
    return std::nullopt;
  }
}

std::optional<int32_t> DecimalValue(std::string_view text) {
  const std::string number = vb::Trim(text);
  std::size_t first = !number.empty() && number[0] == '-' ? 1 : 0;
  // Catches the empty text and a lone minus sign, which the digit loop below would let through
  // because it has nothing to check.
  if (first == number.size()) return std::nullopt;
  for (std::size_t i = first; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return std::nullopt;
  }
  return vb::CLng(number);
}

std::string DecBin(int32_t value) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string binary;
  for (char c : HexFormat(value)) {
    const std::size_t v = kDigits.find(c);
    if (v == std::string_view::npos) return {};
    for (int bit = 3; bit >= 0; --bit) binary += static_cast<char>('0' + ((v >> bit) & 1));
  }
  return binary;
}

double BinDec(std::string_view binary) {
  double value = 0;
  double weight = 1;
  for (auto it = binary.rbegin(); it != binary.rend(); ++it) {
    const int d = *it - '0';
    if (d < 0 || d > 1) return 0;
    value += d * weight;
    weight *= 2;
  }
  return value;
}

std::string PairChars(const std::string& hex, MessageBox& messages) {
  std::string chars;
  // ABC is read as AB and C, giving the characters 0xAB and 0x0C; substr stops at the end of the
  // text, so an odd length needs no extra case.
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Two digits never exceed a byte.
    const int32_t code = HexValue(hex.substr(i, 2), messages).value_or(0);
    chars += static_cast<char>(static_cast<unsigned char>(code));
  }
  return chars;
}

std::string CharsHex(std::string_view chars) {
  std::string hex;
  // Without the cast, a signed char holding 0x80 would reach HexFormat as -128 and give FFFFFF80
  // instead of 80.
  for (char c : chars) hex += HexFormat(static_cast<unsigned char>(c));
  return hex;
}

}  // namespace veldrano::tools
