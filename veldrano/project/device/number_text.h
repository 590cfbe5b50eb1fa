#pragma once
// Conversions between numbers and texts of binary digits.
#include <string>
#include <string_view>

namespace veldrano {

// Value of binary digits, the last character being bit 0; 0 for an empty text
// or any text holding a character other than "0" and "1".
double BinStrToValue(std::string_view digits);

// Binary digits, most significant first, padded on the left with "0" to 8 (16)
// characters; longer values keep all their digits; "Too big" from 2^31 up.
std::string ValueToBin8(double value);
std::string ValueToBin16(double value);

}  // namespace veldrano
