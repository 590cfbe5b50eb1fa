/*
 * Turns values into the assembler's number notations and reads such notations back. AsmNumber
 * selects by form, and several forms call it again for Hex, Decimal or TableByte and adapt or pass
 * on that text. AssemblerNumber recognises the notation first, then leaves the digits to DigitsIn,
 * which refuses empty text, digits outside the base and values past 32 bits. No state is kept
 * between calls.
 */
#include "veldrano/compiler/core/asm_numbers.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"

namespace veldrano::compiler {
namespace {

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  // 99 lies above every base in use, so the one test d >= base refuses foreign characters as well
  // as digits too large, such as the 2 in B'102'.
  return 99;
}

std::optional<long> DigitsIn(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  long v = 0;
  for (char ch : digits) {
    const int d = DigitValue(ch);
    if (d >= base) return std::nullopt;
    v = v * base + d;
    if (v > 0xFFFFFFFFL) return std::nullopt;
  }
  return v;
}

// `value`'s binary digits after `mark`: `width` of them at least, else from
// its first one.
std::string BinaryDigits(const char* mark, int64_t value, int width) {
  std::string digits;
  // A bit is written once it lies below width or the shifted value is no longer zero. For 5, width
  // 1 starts at bit 2 and gives 101, width 8 gives 00000101; width 1 also leaves a single 0 for
  // zero.
  for (int bit = 62; bit >= 0; --bit)
    if (bit < width || value >> bit != 0) digits += (value >> bit & 1) ? '1' : '0';
  return mark + digits + "'";
}

// The one bit set in `value`, or -1.
int SingleBit(int64_t value) {
  // Zero and values with several bits match no shift; 6 therefore ends as 0x6 in the BitMask form.
  for (int bit = 0; bit < 63; ++bit)
    if (value == int64_t{1} << bit) return bit;
  return -1;
}

}  // namespace

std::string AsmNumber(int64_t value, AsmForm form) {
  switch (form) {
    case AsmForm::Decimal: return "." + std::to_string(value);
    case AsmForm::Offset:
      if (value >= 0 && value < 10) return std::to_string(value);
      return AsmNumber(value, AsmForm::Hex);
    case AsmForm::Origin: {
      const std::string digits = vb::Hex(value);
      return "0x" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    }
    case AsmForm::TableHex: return "0X" + vb::Hex(value);
    case AsmForm::TableByte: {
      const std::string digits = vb::Hex(value);
      return (digits.size() < 2 ? "0X0" : "0X") + digits;
    }
    case AsmForm::Digits: return vb::Hex(value);
    // Replacing the first two characters lowers the mark alone, 0X0A to 0x0A; the next form lowers
    // the digits too, giving 0x0a.
    case AsmForm::FontByte: return AsmNumber(value, AsmForm::TableByte).replace(0, 2, "0x");
    case AsmForm::FontByteLower: return vb::LCase(AsmNumber(value, AsmForm::TableByte));
    case AsmForm::Bits: return BinaryDigits("b'", value, 8);
    case AsmForm::Binary: return BinaryDigits("B'", value, 1);
    case AsmForm::BinaryByte: return BinaryDigits("B'", value, 8);
    case AsmForm::Character:
      // Between apostrophes the assembler reads '\' as an escaped quote and
      // takes no apostrophe.
      if (value == '\'' || value == '\\') return AsmNumber(value, AsmForm::Hex);
      if (value < 0x20 || value >= 0x7F) return AsmNumber(value, AsmForm::Decimal);
      return std::string{'\'', static_cast<char>(value), '\''};
    case AsmForm::BitMask:
      if (const int bit = SingleBit(value); bit >= 0) return "1<<" + std::to_string(bit);
      break;
    case AsmForm::Hex: break;
  }
  return "0x" + vb::Hex(value);
}

std::string AsmPlus(const std::string& operand, int64_t k) { return operand + "+" + AsmNumber(k, AsmForm::Offset); }

std::optional<long> AssemblerNumber(std::string_view text) {
  const std::string_view t = TrimLine(text);
  if (t.empty()) return std::nullopt;
  // '\' is the assembler's escaped quote, no character: its constant is not closed.
  if (t.size() == 3 && t.front() == '\'' && t.back() == '\'' && t[1] != '\\') return static_cast<unsigned char>(t[1]);
  if (t.size() > 3 && t[1] == '\'' && t.back() == '\'') {
    // Three characters go: the radix letter and both apostrophes. H'1F' has five, which leaves the
    // two digits 1F.
    const std::string_view digits = t.substr(2, t.size() - 3);
    switch (vb::UpperChar(t[0])) {
      case 'B': return DigitsIn(digits, 2);
      case 'D': return DigitsIn(digits, 10);
      case 'H': return DigitsIn(digits, 16);
      case 'O':
      case 'Q': return DigitsIn(digits, 8);
      default: return std::nullopt;
    }
  }
  if (t[0] == '.') return DigitsIn(t.substr(1), 10);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return DigitsIn(t.substr(2), 16);
  // Digits without a mark must begin with 0 to 9, so F is refused as a number while 0F reads as
  // 15.
  if (!(t[0] >= '0' && t[0] <= '9')) return std::nullopt;
  // B and D are hexadecimal digits and cannot serve as suffixes here: 101B reads as 0x101B.
  switch (vb::UpperChar(t.back())) {
    case 'H': return DigitsIn(t.substr(0, t.size() - 1), 16);
    case 'O':
    case 'Q': return DigitsIn(t.substr(0, t.size() - 1), 8);
    default: return DigitsIn(t, 16);
  }
}

std::optional<long> HexDigitsNumber(std::string_view digits) {
  // The prefix keeps a final H from counting as a suffix: "8H" becomes "0x8H" and is refused, and
  // an empty text becomes a bare "0x", refused as well.
  return AssemblerNumber(std::string("0x").append(digits));
}

}  // namespace veldrano::compiler
