/*
 * Converts between text and numbers and cuts text by 1-based positions, independent of the locale
 * when reading numbers. Text reads go through ParseNumber: Val takes whatever number it finds at
 * the start, while CInt, CLng, CDbl and CBool go through StrictParse, which refuses leftovers. The
 * integer conversions then round before they check the range. In the other direction CStr shapes
 * the digits and Str only adds the leading blank. Letter case is folded for ASCII alone, through
 * UpperChar or the same arithmetic.
 */
#include "veldrano/base/runtime_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vb {
namespace {

bool IsSkippable(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything that is no hexadecimal digit, which ends the digit loop in ParseNumber.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  char u = UpperChar(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Parses a number from `text`; `consumed` says how many characters were used.
// Skips blanks everywhere when `lenient`; otherwise only around the number.
struct Parsed {
  double value = 0;
  // Lets StrictParse tell a text without a number from a real 0; Val ignores it and returns the
  // default value 0.
  bool anyDigits = false;
  std::size_t end = 0;  // index after the last character taken
};

// Copies the accepted characters into a clean string and converts that, because from_chars would
// stop at the blanks that the lenient mode allows between digits. It never fails: the caller
// judges the result by anyDigits and end.
Parsed ParseNumber(std::string_view text, bool lenient) {
  Parsed r;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsSkippable(text[i])) ++i;
  };
  skip();
  // &H / &O prefixes
  if (i + 1 < text.size() && text[i] == '&' && (UpperChar(text[i + 1]) == 'H' || UpperChar(text[i + 1]) == 'O')) {
    bool hex = UpperChar(text[i + 1]) == 'H';
    i += 2;
    uint64_t v = 0;
    int digits = 0;
    while (true) {
      if (lenient) skip();
      if (i >= text.size()) break;
      int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '7' ? text[i] - '0' : -1);
      if (d < 0) break;
      v = v * (hex ? 16 : 8) + static_cast<uint64_t>(d);
      // Keeps the low 32 bits, so extra leading digits drop out and the sum cannot overflow:
      // &H123456789 reads as &H23456789.
      v &= 0xFFFFFFFFull;
      ++digits;
      ++i;
    }
    // A bare "&H" has no digits, so Val gives 0 and the strict conversions give nullopt.
    r.anyDigits = digits > 0;
    // Up to 16 bits reads as a 16-bit integer, wider as a 32-bit one.
    if (v <= 0xFFFF && ((hex && digits <= 4) || (!hex && v <= 0xFFFF)))
      r.value = static_cast<int16_t>(static_cast<uint16_t>(v));
    else
      r.value = static_cast<int32_t>(static_cast<uint32_t>(v));
    r.end = i;
    return r;
  }
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number += text[i];
    ++i;
  }
  // Only the first dot belongs to the number; a second one ends it, so "1.2.3" reads as 1.2.
  bool dot = false;
  while (true) {
    if (lenient) skip();
    if (i >= text.size()) break;
    char c = text[i];
    if (IsDigit(c)) {
      number += c;
      r.anyDigits = true;
    } else if (c == '.' && !dot) {
      dot = true;
      number += c;
    } else {
      break;
    }
    ++i;
  }
  // Exponent: E or D followed by an optional sign and digits.
  if (r.anyDigits && i < text.size() && (UpperChar(text[i]) == 'E' || UpperChar(text[i]) == 'D')) {
    // The exponent is read ahead with its own index, and i moves only once a digit is found. For
    // "1E" the number therefore ends before the E: Val gives 1 and StrictParse refuses the text.
    std::size_t j = i + 1;
    // Written as "e" whichever letter was read, since from_chars does not know D: "2D2" becomes
    // "2e2", which is 200.
    std::string exponent = "e";
    if (lenient)
      while (j < text.size() && IsSkippable(text[j])) ++j;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    bool expDigits = false;
    while (true) {
      if (lenient)
        while (j < text.size() && IsSkippable(text[j])) ++j;
      if (j >= text.size() || !IsDigit(text[j])) break;
      exponent += text[j++];
      expDigits = true;
    }
    if (expDigits) {
      number += exponent;
      i = j;
    }
  }
  r.end = i;
  if (r.anyDigits) {
    // from_chars reads no leading "+" and ignores the locale.
    const char* first = number.data();
    const char* last = number.data() + number.size();
    if (*first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range) v = (*first == '-') ? -HUGE_VAL : HUGE_VAL;
    r.value = v;
  }
  return r;
}

// Accepts the text only if nothing but blanks follows the number: " 42 " gives 42, but "12abc"
// stops at index 2 of 5 and gives nullopt.
std::optional<double> StrictParse(std::string_view text) {
  Parsed p = ParseNumber(text, false);
  if (!p.anyDigits) return std::nullopt;
  std::size_t i = p.end;
  while (i < text.size() && IsSkippable(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return p.value;
}

}  // namespace

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

double Val(std::string_view text) { return ParseNumber(text, true).value; }

double RoundHalfEven(double value) { return std::nearbyint(value); }  // default mode: to nearest even

// Scales, rounds to a whole number and scales back: 0.125 with 2 decimals becomes 12.5, then 12,
// then 0.12.
double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return RoundHalfEven(value * scale) / scale;
}

std::optional<int16_t> CInt(double value) {
  double r = RoundHalfEven(value);
  // Tested after rounding, so 32767.4 still fits and 32767.5 does not. The negated form also
  // refuses NaN, for which every comparison is false, and keeps the cast below within its defined
  // range.
  if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<int32_t> CLng(double value) {
  double r = RoundHalfEven(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(r);
}

std::optional<double> CDbl(std::string_view text) { return StrictParse(text); }

// The words are tried first, then any strict number. Callers must treat nullopt apart from false,
// since it means the text was neither.
std::optional<bool> CBool(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (SameText(trimmed, "True")) return true;
  if (SameText(trimmed, "False")) return false;
  const auto number = StrictParse(trimmed);
  if (!number) return std::nullopt;
  return *number != 0;
}

std::optional<int16_t> CInt(std::string_view text) {
  auto v = StrictParse(text);
  if (!v) return std::nullopt;
  return CInt(*v);
}

std::optional<int32_t> CLng(std::string_view text) {
  auto v = StrictParse(text);
  if (!v) return std::nullopt;
  return CLng(*v);
}

std::string CStr(double value) {
  // Also catches negative zero, which would otherwise come out as "-0".
  if (value == 0) return "0";
  char buf[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", which ends as
  // ".3". From 1E+15 upwards this format switches to an exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  std::size_t e = s.find('E');
  // Mantissa and exponent are split so that trimming zeros cannot touch the exponent, as in
  // "1E+20".
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : s.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  if (!exponent.empty()) {
    // A signed exponent of at least two digits, no zeros before them: E+20, E-07, E+100
    char sign = exponent[1];
    std::string digits = exponent.substr(2);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    exponent = std::string("E") + sign + digits;
  }
  // no leading zero before "."
  if (mantissa.rfind("0.", 0) == 0) mantissa.erase(0, 1);
  else if (mantissa.rfind("-0.", 0) == 0) mantissa.erase(1, 1);
  return mantissa + exponent;
}

std::string Str(double value) {
  std::string s = CStr(value);
  return value >= 0 ? " " + s : s;
}

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

// Negative values are cut to 32 bits first; otherwise -1 would print sixteen F digits instead of
// eight.
std::string Hex(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX",
                static_cast<unsigned long long>(value < 0 ? static_cast<uint32_t>(value) : value));
  return buf;
}

std::string UCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperChar(c);
  return s;
}

std::string LCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

std::string Left(std::string_view text, long count) {
  // Must come before the cast, which would turn a negative count into a huge one and return the
  // whole text.
  if (count <= 0) return "";
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string Right(std::string_view text, long count) {
  if (count <= 0) return "";
  // Clamped so that the subtraction below cannot wrap around when count exceeds the length.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  return std::string(text.substr(text.size() - n));
}

std::string Mid(std::string_view text, long start, long count) {
  // This check keeps substr from throwing on a start past the end. A negative count, the default,
  // then means the rest of the text.
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) return "";
  std::string_view rest = text.substr(static_cast<std::size_t>(start - 1));
  if (count < 0) return std::string(rest);
  return std::string(rest.substr(0, static_cast<std::size_t>(count)));
}

long InStr(std::string_view text, std::string_view what, long start) {
  if (start < 1) start = 1;
  // A start one past the end is still allowed, so an empty `what` is found there.
  if (static_cast<std::size_t>(start) > text.size() + 1) return 0;
  std::size_t at = text.find(what, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

std::string LTrim(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

}  // namespace vb
