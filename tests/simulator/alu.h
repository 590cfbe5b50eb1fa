#pragma once
// Byte arithmetic with the status flags the cores derive from it.
#include <cstdint>

namespace qorsim {

struct AluResult {
  uint8_t value;
  bool c;   // carry out of bit 7 (for subtraction: no borrow)
  bool dc;  // carry out of bit 3
  bool z;
  bool ov;  // signed overflow
  bool n;   // bit 7 of the result
};

inline AluResult Add(uint8_t a, uint8_t b, unsigned carryIn = 0) {
  unsigned sum = a + b + carryIn;
  unsigned low = (a & 0x0F) + (b & 0x0F) + carryIn;
  uint8_t r = static_cast<uint8_t>(sum);
  bool ov = ((~(a ^ b) & (a ^ r)) & 0x80) != 0;
  return {r, sum > 0xFF, low > 0x0F, r == 0, ov, (r & 0x80) != 0};
}

// a - b - (1 - carryIn): the adder with b inverted, as the hardware does it.
inline AluResult Sub(uint8_t a, uint8_t b, unsigned carryIn = 1) {
  return Add(a, static_cast<uint8_t>(~b), carryIn);
}

}  // namespace qorsim
