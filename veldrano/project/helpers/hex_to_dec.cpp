/*
 * Turns hexadecimal text into a signed 32-bit number, checking every character before it converts
 * any, so a bad one outranks overflow.
 */
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t Hex_to_Dec(const std::string& text, MessageBox& messages) {
  for (char c : text) {
    if (HexDigitValue(c) < 0) {
      messages.Show(vb::UCase(text) + " is not a valid hexadecimal number", "Hex_to_Dec",
                    MessageIcon::Critical, MessageButtons::Ok);
      return 0;
    }
  }
  // Empty text passes the loop above unseen.
  if (text.empty()) throw HexConversionError("Hex_to_Dec: empty text");
  uint64_t value = 0;
  for (char c : text) {
    value = value * 16 + static_cast<uint64_t>(HexDigitValue(c));
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is; leading
    // zeros cost nothing.
    if (value > 0xFFFFFFFFull) throw HexConversionError("Hex_to_Dec: overflow in " + text);
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace veldrano
