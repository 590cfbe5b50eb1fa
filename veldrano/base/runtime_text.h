#pragma once
// Number and text conversions (number reads, number to text, rounding, case,
// text parts by 1-based positions). Used everywhere in place of ad-hoc parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

// Lenient number read: blanks, tabs and line feeds are skipped wherever they
// stand; sign, digits, one ".", an exponent (E or D), "&H"/"&O" prefixes; stops
// at the first other character; no digits gives 0 (" 1 2" reads 12).
double Val(std::string_view text);

// Strict conversions: the whole text (blanks around it allowed) must be a
// number; fractions round half to even; out of range gives nullopt.
std::optional<int16_t> CInt(std::string_view text);
std::optional<int32_t> CLng(std::string_view text);
std::optional<double> CDbl(std::string_view text);
std::optional<int16_t> CInt(double value);
std::optional<int32_t> CLng(double value);
// "True" or "False" in any case, or a number (0 false, anything else true);
// nullopt for any other text.
std::optional<bool> CBool(std::string_view text);

// Rounds half to even (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
// Rounds to `decimals` places, a half to the even neighbour (0.125 -> 0.12).
double Round(double value, int decimals);

// Number to text: a leading blank for values >= 0, "-" otherwise, no "0" before
// ".", up to 15 significant digits, exponent form "1E+20" for large values.
std::string Str(double value);
// The same without the leading blank.
std::string CStr(double value);

// Int is floor, Fix truncates toward zero.
double Int(double value);
double Fix(double value);

// Upper-case hexadecimal of a 32-bit value (negative values in two's complement).
std::string Hex(int64_t value);

// ASCII-only case folding.
std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
char UpperChar(char c);
bool SameText(std::string_view a, std::string_view b);

// Text helpers with 1-based positions; out-of-range parts give "".
std::string Left(std::string_view text, long count);
std::string Right(std::string_view text, long count);
std::string Mid(std::string_view text, long start, long count = -1);
// 1-based position of `what` in `text` from `start`, 0 when absent.
long InStr(std::string_view text, std::string_view what, long start = 1);
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

}  // namespace vb
