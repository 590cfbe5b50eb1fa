#pragma once
// Character classes, scanners, number texts, radix and format names and
// file-name splitting shared by the assembler's modules. Positions are 0-based.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>

namespace halvoren {

// Hash for maps keyed by std::string that are looked up by string_view.
// Not noexcept on purpose: the standard library then keeps each node's hash,
// so a probe walks a bucket without hashing every key in it again.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Character classes as tables: every character of every line is classed.
enum CharClassBit : std::uint8_t { kIdentStartBit = 1, kIdentCharBit = 2 };
inline constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#' || c == '.' ||
                       c == '?' || c == '@' || (c >= 0x80 && c <= 0xFE);
    const bool digit = c >= '0' && c <= '9';
    t[c] = static_cast<std::uint8_t>((start ? kIdentStartBit : 0) | (start || digit ? kIdentCharBit : 0));
  }
  return t;
}();
inline bool IsIdentStart(unsigned char c) { return kCharClasses[c] & kIdentStartBit; }
inline bool IsIdentChar(unsigned char c) { return kCharClasses[c] & kIdentCharBit; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexRunChar(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string UpperCase(std::string_view text);
// Upper-cases text[0, end) except quoted parts (no backslash rule).
void UpperCaseOutsideQuotes(std::string& text, std::size_t end);
std::string_view TrimBlanks(std::string_view text);  // blanks and tabs, both ends
std::string_view TrimRight(std::string_view text);
// a upper-cased == upper; inline: most calls end at the sizes.
inline bool SameUpper(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != upper[i]) return false;
  return true;
}
bool StartsWithUpper(std::string_view text, std::string_view upperPrefix);
// "CON" or "CON:" in any case: an output name that writes no file.
inline bool IsConsoleName(std::string_view name) { return SameUpper(name, "CON") || SameUpper(name, "CON:"); }

// Position of the quote closing the one at `open`; text.size() when none.
// A quote after a single backslash does not close; after two it does.
std::size_t ClosingQuote(std::string_view text, std::size_t open);
// Position of the ")" matching the "(" at `open`; text.size() when unmatched.
std::size_t MatchingParen(std::string_view text, std::size_t open);
// First ";" outside quoted strings, or text.size().
std::size_t FindCommentStart(std::string_view text);

// Skips blanks, takes up to the first delimiter, trims and moves
// `pos` past the delimiter.
std::string NextField(std::string_view text, std::size_t& pos, std::string_view delimiters);
void SplitFirstOperand(std::string_view text, std::string& first, std::string& rest);
bool IsSetOperator(std::string_view word);

// Number texts.
std::string HexByte(std::uint32_t b);
std::string HexWord(std::uint32_t w);
std::string HexLong(std::uint32_t v);
std::string HexDigits(std::uint32_t v, int digits);
std::string DecimalText(std::int32_t v);
std::string OctalText(std::int32_t v);
std::string RadixText(std::int32_t v, int radix);

std::int32_t BitMask(std::int32_t n);
// True when low <= value <= high; otherwise masks value with BitMask(high).
bool InRange(std::int32_t& value, std::int32_t low, std::int32_t high);

// "D"/"DEC"/"DECIMAL" 0, "H"/"HEX"/"HEXADECIMAL" 1, "O"/"OCT"/"OCTAL" 2, else -1.
int RadixCodeByName(std::string_view name);
// Hex format code of a name (compared exactly), 0 when unknown.
int HexFormatByName(std::string_view name);

// Path pieces: directory with its trailing separator, the base name up to
// the first ".", the extension from the last "." (with it).
struct FileNameParts {
  std::string directory;
  std::string base;
  std::string extension;
};
FileNameParts SplitFileName(std::string_view path);
std::string CurrentDirectory();  // with a trailing "/"

}  // namespace halvoren
