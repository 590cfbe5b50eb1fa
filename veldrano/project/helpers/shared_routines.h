#pragma once
// Small routines that windows and the compiler share.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "veldrano/base/message_box.h"

namespace veldrano {

// A frequency in hertz (decimal text) as short text: "4MHz", "32768hz", "4KHz".
std::string FormatFrequency(const std::string& hz);

// The conversion failed in a way the caller has to handle (empty text, more
// digits than 32 bits hold).
class HexConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A hexadecimal text as a signed 32-bit value: eight digits with the top bit
// set give a negative value ("FFFFFFFF" is -1). A text with any other
// character shows "<TEXT> is not a valid hexadecimal number" and gives 0.
// Throws HexConversionError for the empty text and for more than 32 bits.
int32_t Hex_to_Dec(const std::string& text, MessageBox& messages);

// Removes every double quote from `path` (the caller's text changes) and
// returns the part after the last "\" or "/".
std::string FileNameOfPath(std::string& path);

}  // namespace veldrano
