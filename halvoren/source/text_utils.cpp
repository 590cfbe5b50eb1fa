/*
 * Scans and converts text for the assembler: quotes, parentheses, comments and fields, number
 * texts, radix and format names, and paths. The functions keep no state between calls, and the
 * scanners signal "not found" with the text size, so callers test the position against it.
 * MatchingParen and FindCommentStart both step over strings through ClosingQuote and so share its
 * backslash rule.
 */
#include "halvoren/source/text_utils.h"

#include <algorithm>
#include <filesystem>

namespace halvoren {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

void UpperCaseOutsideQuotes(std::string& text, std::size_t end) {
  end = std::min(end, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t close = text.find(c, i + 1);
      // Without a closing quote the rest counts as quoted and keeps its case.
      if (close == std::string::npos) return;
      i = close;
      continue;
    }
    text[i] = UpperChar(c);
  }
}

// The result is a view into the caller's text and lives no longer than that; a text of blanks
// gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

std::string_view TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(0, e);
}

bool StartsWithUpper(std::string_view text, std::string_view upperPrefix) {
  return text.size() >= upperPrefix.size() && SameUpper(text.substr(0, upperPrefix.size()), upperPrefix);
}

std::size_t ClosingQuote(std::string_view text, std::size_t open) {
  char q = text[open];
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] != q) continue;
    // Looks back two characters at most. In '\'' the quote at index 2 follows a single backslash
    // and is passed over, so the string closes at index 3.
    bool escaped = i >= 1 && text[i - 1] == '\\' && !(i >= 2 && text[i - 2] == '\\');
    if (i - 1 == open) escaped = false;
    if (!escaped) return i;
  }
  return text.size();
}

// `open` must be the index of a "(", since the count starts at zero and a match is the ")" that
// brings it back there.
std::size_t MatchingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      // Parentheses inside a string do not count; an unclosed string leaves the "(" unmatched.
      i = ClosingQuote(text, i);
      if (i >= text.size()) return text.size();
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return i;
    }
  }
  return text.size();
}

std::size_t FindCommentStart(std::string_view text) {
  // Most lines hold no quote: the ";" is found by a block search, and only a
  // quote before it sends the search past that quoted string.
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(';', from), text.size());
    const std::string_view before = text.substr(from, end - from);
    const std::size_t quote = std::min(before.find('"'), before.find('\''));
    if (quote == std::string_view::npos) return end;
    // The search runs over the whole text, not `before`, because the ";" may lie inside the
    // string: in "'a;b' ;c" the quote closes at 4 and the next round finds the ";" at 6.
    from = ClosingQuote(text, from + quote);
    if (from >= text.size()) return text.size();
    ++from;
  }
}

std::string NextField(std::string_view text, std::size_t& pos, std::string_view delimiters) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < text.size() && delimiters.find(text[pos]) == std::string_view::npos) ++pos;
  std::string field(TrimBlanks(text.substr(start, pos - start)));
  // At the end of the text `pos` stays at its size, which is how a caller sees that nothing is
  // left.
  if (pos < text.size()) ++pos;
  return field;
}

void SplitFirstOperand(std::string_view text, std::string& first, std::string& rest) {
  std::size_t pos = 0;
  // `first` is overwritten while `text` is still needed for the rest, so `text` must not be a view
  // into `first`.
  first = NextField(text, pos, ",");
  while (pos < text.size() && text[pos] == ' ') ++pos;
  rest = std::string(text.substr(pos));
}

bool IsSetOperator(std::string_view word) {
  static constexpr std::string_view kOps[] = {"=",  "+=", "++", "-=", "--", "*=",  "/=",
                                              "%=", "&=", "|=", "^=", "<<=", ">>="};
  for (auto op : kOps)
    if (op == word) return true;
  return false;
}

// Digits are filled from the right, and higher ones that do not fit are dropped: 0x1A5 with two
// digits gives "A5".
std::string HexDigits(std::uint32_t v, int digits) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out(digits, '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kHex[v & 0xF];
    v >>= 4;
  }
  return out;
}
std::string HexByte(std::uint32_t b) { return HexDigits(b & 0xFF, 2); }
std::string HexWord(std::uint32_t w) { return HexDigits(w & 0xFFFF, 4); }
std::string HexLong(std::uint32_t v) { return HexDigits(v, 8); }

std::string DecimalText(std::int32_t v) { return std::to_string(v); }

std::string OctalText(std::int32_t v) {
  int top = v <= 0xFFFF ? 4 : 9;
  // Negative values take the ten-digit form of their 32 bits.
  if (v < 0) top = 10;
  std::uint32_t u = static_cast<std::uint32_t>(v);
  std::string out;
  for (int i = top; i >= 0; --i) out += char('0' + ((u >> (3 * i)) & 7));
  return out;
}

// The codes match those of RadixCodeByName, and others fall back to decimal. Hex keeps the low 16
// bits, so -1 gives "FFFF".
std::string RadixText(std::int32_t v, int radix) {
  switch (radix) {
    case 1: return HexWord(static_cast<std::uint32_t>(v));
    case 2: return OctalText(v);
    default: return DecimalText(v);
  }
}

// Gives the smallest number of the form 2^k - 1, from 1 up, that is not below n: 200 gives 255,
// and zero or a negative n gives 1.
std::int32_t BitMask(std::int32_t n) {
  std::int64_t m = 1;
  while (n > m) m = 2 * m + 1;
  return static_cast<std::int32_t>(m);
}

bool InRange(std::int32_t& value, std::int32_t low, std::int32_t high) {
  if (value >= low && value <= high) return true;
  // The caller's value changes on failure, and it is masked, not clamped: 300 with a high of 255
  // becomes 44.
  value &= BitMask(high);
  return false;
}

int RadixCodeByName(std::string_view name) {
  std::string n = UpperCase(name);
  if (n == "D" || n == "DEC" || n == "DECIMAL") return 0;
  if (n == "H" || n == "HEX" || n == "HEXADECIMAL") return 1;
  if (n == "O" || n == "OCT" || n == "OCTAL") return 2;
  return -1;
}

int HexFormatByName(std::string_view name) {
  struct Row { std::string_view name; int code; };
  static constexpr Row kRows[] = {{"INTEL", 2}, {"INHX8M", 2}, {"INHX32", 1}, {"INHX8S", 3},
                                  {"INHX16", 5}, {"ASCII", 9},  {"S1", 6}};
  // Case matters here, unlike in RadixCodeByName, so a caller must pass the name in upper case.
  for (const auto& r : kRows)
    if (r.name == name) return r.code;
  return 0;
}

FileNameParts SplitFileName(std::string_view path) {
  FileNameParts parts;
  // A colon also ends the directory, so a bare drive prefix is split off: "c:a.asm" gives "c:" and
  // "a".
  std::size_t sep = path.find_last_of("/\\:");
  std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  parts.directory = std::string(path.substr(0, nameStart));
  for (char& c : parts.directory)
    if (c == '\\') c = '/';
  std::string_view name = path.substr(nameStart);
  std::size_t firstDot = name.find('.');
  std::size_t lastDot = name.rfind('.');
  // The base ends at the first dot and the extension starts at the last, so "a.b.asm" gives "a"
  // and ".asm", and ".b" is in neither. Without a dot the whole name is the base.
  parts.base = std::string(name.substr(0, firstDot));
  if (lastDot != std::string_view::npos) parts.extension = std::string(name.substr(lastDot));
  return parts;
}

std::string CurrentDirectory() {
  std::error_code ec;
  // The error-code form does not throw when the directory cannot be read; the path is then empty
  // and the result is "/".
  std::string dir = std::filesystem::current_path(ec).string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace halvoren
