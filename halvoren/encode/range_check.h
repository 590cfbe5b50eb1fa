#pragma once
// Operand range checks shared by the encoders and the directives. A value
// outside its bounds is masked to the field width of the upper bound; the
// caller still emits its word.
#include <cstdint>
#include <string>

#include "halvoren/encode/encode_context.h"

namespace halvoren::encode {

// Smallest 2^k - 1 (k >= 1) that is at least n.
int32_t BitMask(int32_t n);
// low <= value <= high (signed); otherwise value &= BitMask(high) and false.
bool InRange(int32_t& value, int32_t low, int32_t high);

std::string HexWord(int32_t value);      // four digits of the low 16 bits
std::string DecimalText(int32_t value);  // signed decimal
std::string OctalText(int32_t value);    // at least 5 digits up to 0xFFFF, else at least 10
// By radix: 0 decimal, 1 HexWord, 2 octal, other decimal.
std::string RadixText(int32_t value, int radix);
// The whole value by radix: a minus sign and the magnitude for a negative
// value, and every digit (hexadecimal at least four).
std::string WholeRadixText(int32_t value, int radix);

// Error[126] with the detail "<value> not between <low> and <high>" in the
// current radix.
bool CheckRangeError(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high);
// Error[126] unless 0 <= address <= MaxProgramAddress, the address written
// whole; the address is left as it is.
bool CheckInProgramMemory(EncodeContext& ctx, int32_t address);
// Message[302], no detail.
bool CheckRangeBank(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high);
// Warning[202], no detail.
bool CheckRangeWarn(EncodeContext& ctx, int32_t& value, int32_t low, int32_t high);

}  // namespace halvoren::encode
