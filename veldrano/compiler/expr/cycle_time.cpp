/*
 * Turns a time given as decimal text into instruction cycles or timer ticks without passing it
 * through floating point. The text becomes a mantissa and a power of ten, which 128-bit arithmetic
 * joins with the frequency and prescaler into a reduced 64-bit fraction. Rounding waits until the
 * caller asks for Floor or Nearest, so no cycle is lost on the way. A result that cannot be held
 * comes back as nullopt.
 */
#include "veldrano/compiler/expr/cycle_time.h"

#include <cctype>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/setting_numbers.h"

namespace veldrano::compiler {
namespace {

using Wide = __int128;

// A mantissa below 10^30 leaves a 128-bit product room for a frequency of about 170 MHz before
// Multiply reports overflow.
constexpr int kMantissaDigits = 30;  // digits kept; beyond them the exponent grows
constexpr int kExponentLimit = 30;
constexpr Wide kInt64Max = INT64_MAX;

// value = mantissa * 10^exponent.
struct Decimal {
  Wide mantissa = 0;
  int exponent = 0;
};

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }

std::optional<Decimal> ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Decimal d;
  int kept = 0;
  bool fraction = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (!IsDigit(ch)) break;
    if (kept < kMantissaDigits) {
      d.mantissa = d.mantissa * 10 + (ch - '0');
      // Leading zeros do not use up the kept digits: "0.000001" gives mantissa 1 and exponent -6.
      if (d.mantissa != 0) ++kept;
      if (fraction) --d.exponent;
    } else if (!fraction) {
      ++d.exponent;
    }
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) expNegative = text[j++] == '-';
    int exp = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
      exp = exp * 10 + (text[j] - '0');
      // The cap keeps exp within an int however many digits follow.
      if (exp > 1000) return std::nullopt;
    }
    d.exponent += expNegative ? -exp : exp;
  }
  if (negative) d.mantissa = -d.mantissa;
  // A zero drops its exponent, so "0E40" counts as 0 cycles and is not refused for its size.
  if (d.mantissa == 0) d.exponent = 0;
  return d;
}

bool Multiply(Wide& value, Wide by) { return !__builtin_mul_overflow(value, by, &value); }

// b must not be negative. With a = 0 the result is b, which reduces a zero count to 0 / 1.
Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  while (b != 0) {
    const Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

Wide FloorDiv(Wide n, Wide d) {
  Wide q = n / d;
  // Division truncates toward zero, so an inexact negative quotient goes one lower: -3 / 2 gives
  // -1, then -2.
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

}  // namespace

int64_t CycleCount::Floor() const { return static_cast<int64_t>(FloorDiv(numerator, denominator)); }

int64_t CycleCount::Nearest() const {
  const Wide q = FloorDiv(numerator, denominator);
  const Wide twice = 2 * (static_cast<Wide>(numerator) - q * denominator);  // 0 .. 2 * denominator
  // 5/2 has q = 2 and twice = 2, a tie on an even q, and stays 2; 3/2 has q = 1 and goes up to 2.
  if (twice > denominator || (twice == denominator && q % 2 != 0)) return static_cast<int64_t>(q + 1);
  return static_cast<int64_t>(q);
}

std::optional<int64_t> WholeHertz(double value) {
  const std::optional<int32_t> hz = vb::CLng(value);
  if (!hz || *hz <= 0) return std::nullopt;
  return *hz;
}

std::optional<int64_t> WholeHertz(std::string_view text) { return WholeHertz(SettingNumber(text)); }

std::optional<CycleCount> MicrosecondsToCycles(std::string_view microseconds, int64_t oscillatorHz,
                                               int64_t prescaler) {
  if (oscillatorHz <= 0 || prescaler <= 0) return std::nullopt;
  const std::optional<Decimal> time = ReadDecimal(microseconds);
  if (!time || time->exponent > kExponentLimit) return std::nullopt;
  // cycles = t * 10^e * F / (4 * 10^6 * P)
  Wide numerator = time->mantissa;
  Wide denominator = static_cast<Wide>(4) * 1000000 * prescaler;
  if (!Multiply(numerator, oscillatorHz)) return std::nullopt;
  for (int e = time->exponent; e > 0; --e)
    if (!Multiply(numerator, 10)) return std::nullopt;
  for (int e = time->exponent; e < 0; ++e) {
    if (!Multiply(denominator, 10)) return std::nullopt;
    // Reducing after each factor of ten keeps long fractions from overflowing: "562.5" at 4 MHz
    // ends as 1125 / 2.
    const Wide g = Gcd(numerator, denominator);
    if (g > 1) {
      numerator /= g;
      denominator /= g;
    }
  }
  const Wide g = Gcd(numerator, denominator);
  if (g > 1) {
    numerator /= g;
    denominator /= g;
  }
  // Tested after the reduction, so only the size of the reduced fraction decides.
  if (numerator > kInt64Max || numerator < -kInt64Max || denominator > kInt64Max) return std::nullopt;
  return CycleCount{static_cast<int64_t>(numerator), static_cast<int64_t>(denominator)};
}

}  // namespace veldrano::compiler
