#pragma once
// The number converter's conversions between its four views: hexadecimal,
// binary, characters (Windows-1252 bytes) and decimal. Values are signed
// 32-bit; texts beyond that range are refused, not converted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/base/message_box.h"

namespace veldrano::tools {

// The boxes, by their index in the window.
enum class ConverterBox { Hex = 0, Bin = 1, Asc = 2, Dec = 3 };
inline constexpr int kConverterBoxCount = 4;

// The longest text a box takes.
int LongestText(ConverterBox box);

// Whether a key (its character code; 8 is backspace) may be typed into a box.
bool KeyAccepted(ConverterBox box, int code);

// A box's text that the converter can take: at most 8 hexadecimal digits, a
// binary value up to 2147483647, up to 4 characters, an empty decimal box or
// a whole decimal number within the signed 32-bit range.
bool WithinRange(ConverterBox box, std::string_view text);

// Upper-case hexadecimal without leading zeros; negative values as their
// 8-digit two's complement; 0 gives "0".
std::string HexFormat(int32_t value);

// The hexadecimal text's value; an empty text gives 0. A character that is
// no hexadecimal digit shows the hexadecimal reader's message and gives 0.
// Nullopt for more digits than 32 bits hold.
std::optional<int32_t> HexValue(const std::string& text, MessageBox& messages);

// The decimal box's value (blanks around it allowed); nullopt for a text that
// is no whole number or lies outside the signed 32-bit range.
std::optional<int32_t> DecimalValue(std::string_view text);

// Four binary digits per hexadecimal digit of the value (16 gives "00010000",
// -1 gives 32 ones).
std::string DecBin(int32_t value);

// The binary text's value, its last character weighing 1; 0 for a text that
// holds any character other than 0 and 1, and for the empty text.
double BinDec(std::string_view binary);

// The characters whose codes the hexadecimal text gives two digits at a time
// (the last digit alone when the length is odd).
std::string PairChars(const std::string& hex, MessageBox& messages);

// The hexadecimal codes of the characters joined together (a code below 16
// gives one digit).
std::string CharsHex(std::string_view chars);

}  // namespace veldrano::tools
