/*
 * Checks operand values against their bounds and writes numbers in the current radix for the
 * messages. The CheckRange functions share InRange, which masks a failing value in place, and
 * differ in the message they report; CheckInProgramMemory leaves its address unchanged.
 */
#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

// Grows 1, 3, 7, 15 and so on until n is covered, so 47 gives 63; zero and negative bounds give 1.
int32_t BitMask(int32_t n) {
  int64_t m = 1;
  while (n > m) m = 2 * m + 1;
  return static_cast<int32_t>(m);
}

bool InRange(int32_t& value, int32_t low, int32_t high) {
  if (value >= low && value <= high) return true;
  // The mask is not a clamp: with bounds 0..47 a value of 50 is masked by 63 and stays 50.
  value &= BitMask(high);
  return false;
}

std::string HexWord(int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto w = static_cast<uint32_t>(value) & 0xFFFFu;
  std::string out(4, '0');
  for (int i = 0; i < 4; ++i) out[3 - i] = kDigits[(w >> (4 * i)) & 0xF];
  return out;
}

std::string DecimalText(int32_t value) { return std::to_string(value); }

std::string OctalText(int32_t value) {
  // Five digits hold 15 bits; wider values show every significant digit.
  const size_t minDigits = (value >= 0 && value <= 0xFFFF) ? 5 : 10;
  // Unsigned, so the shift brings in zeros and the loop ends for negative values too.
  auto u = static_cast<uint32_t>(value);
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + (u & 7)));
    u >>= 3;
  } while (u != 0);
  if (out.size() < minDigits) out.insert(0, minDigits - out.size(), '0');
  return out;
}

std::string RadixText(int32_t value, int radix) {
  switch (radix) {
    case 1: return HexWord(value);
    case 2: return OctalText(value);
    default: return DecimalText(value);
  }
}

std::string WholeRadixText(int32_t value, int radix) {
  if (radix != 1 && radix != 2) return DecimalText(value);
  // Negated in 64 bits because the magnitude of the lowest int32_t does not fit in 32 signed bits.
  const auto magnitude = static_cast<uint32_t>(value < 0 ? -static_cast<int64_t>(value) : value);
  std::string digits;
  if (radix == 2) {
    digits = OctalText(static_cast<int32_t>(magnitude));
  } else {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (uint32_t u = magnitude; u != 0 || digits.size() < 4; u >>= 4) digits.insert(digits.begin(), kDigits[u & 0xF]);
  }
  return value < 0 ? "-" + digits : digits;
}

bool CheckRangeError(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high) {
  const int radix = ctx.CurrentRadix();
  // Built before InRange, which overwrites value: 300 against 0..255 becomes 44, but the message
  // must show 300.
  const std::string text = RadixText(value, radix);
  if (InRange(value, low, high)) return true;
  ctx.Report(126, text + " not between " + RadixText(low, radix) + " and " + RadixText(high, radix));
  return false;
}

bool CheckInProgramMemory(EncodeContext& ctx, int32_t address) {
  const int32_t high = ctx.MaxProgramAddress();
  if (address >= 0 && address <= high) return true;
  const int radix = ctx.CurrentRadix();
  // RadixText would cut a hexadecimal address to 16 bits and show 0x12345 as 2345.
  ctx.Report(126, WholeRadixText(address, radix) + " not between " + RadixText(0, radix) + " and " +
                      WholeRadixText(high, radix));
  return false;
}

bool CheckRangeBank(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high) {
  if (InRange(value, low, high)) return true;
  ctx.Report(302, {});
  return false;
}

bool CheckRangeWarn(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high) {
  if (InRange(value, low, high)) return true;
  ctx.Report(202, {});
  return false;
}

}  // namespace halvoren::encode
