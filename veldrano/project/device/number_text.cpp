#include "veldrano/project/device/number_text.h"

#include <cmath>
#include <cstdint>

#include "veldrano/base/runtime_text.h"

namespace veldrano {

double BinStrToValue(std::string_view digits) {
  double result = 0;
  double weight = 1;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    if (d < 0 || d > 1) return 0;
    result += d * weight;
    weight *= 2;
  }
  return result;
}

namespace {

std::string ValueToBin(double value, std::size_t width) {
  if (value >= 2147483648.0) return "Too big";
  // The value is taken as a 32-bit integer for the bit tests.
  double rounded = vb::RoundHalfEven(value);
  int64_t whole = rounded < -2147483648.0 ? INT32_MIN : static_cast<int64_t>(rounded);
  uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(whole));
  std::string text;
  int k = 0;
  do {
    text.insert(text.begin(), ((bits >> k) & 1U) != 0 ? '1' : '0');
    ++k;
  } while (k < 31 && std::ldexp(1.0, k) <= value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::string ValueToBin8(double value) { return ValueToBin(value, 8); }
std::string ValueToBin16(double value) { return ValueToBin(value, 16); }

}  // namespace veldrano
