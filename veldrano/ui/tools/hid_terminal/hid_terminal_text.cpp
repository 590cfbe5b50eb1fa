/*
 * Turns device data into display text and typed text into bytes, as plain functions without shared
 * state; only ByteBoxValue is given a MessageBox.
 */
#include "veldrano/ui/tools/hid_terminal/hid_terminal_text.h"

#include <cstdio>

#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano::tools {

namespace {

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string DeviceEntry(const std::string& vendorName, const std::string& productName) {
  return UpToNul(vendorName) + " - " + UpToNul(productName);
}

std::string ValueLabel(const std::string& text) { return " " + UpToNul(text); }

std::string HexNumber(std::int64_t value) {
  char text[24];
  // Keeps the low 32 bits, so -1 prints as FFFFFFFF, not as 16 digits.
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
  return text;
}

// 65 gives 64; 0 and negative lengths pass unchanged.
std::int32_t DataLength(std::int32_t libraryLength) { return libraryLength > 0 ? libraryLength - 1 : libraryLength; }

std::string LogLine(const char* head, const std::vector<std::uint8_t>& bytes, std::int32_t count, HidLogView view) {
  std::string line = head;
  // Starts at 1 to skip the report identifier: {0, 10, 255} with count 2 gives "RD A FF" in hex
  // and "RD 10 255" in decimal.
  for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < bytes.size(); ++i) {
    const std::uint8_t byte = bytes[static_cast<std::size_t>(i)];
    line += ' ';
    switch (view) {
      case HidLogView::Hex:
        line += HexNumber(byte);
        break;
      case HidLogView::Ascii:
        line += static_cast<char>(byte);
        break;
      case HidLogView::Dec:
        line += std::to_string(byte);
        break;
    }
  }
  return line;
}

bool LogTakes(std::size_t current, std::size_t added) {
  // Testing `added` first keeps the subtraction from wrapping below zero; at 65530 characters 5
  // more fit, 6 do not.
  return added <= kLogCapacity && current <= kLogCapacity - added;
}

int ByteBoxKey(int code) {
  const int upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
  const bool hexDigit = (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F');
  return hexDigit || upper == 8 ? upper : 0;
}

std::uint8_t ByteBoxValue(const std::string& text, MessageBox& messages) {
  if (text.empty()) return 0;
  return static_cast<std::uint8_t>(Hex_to_Dec(text, messages));
}

}  // namespace veldrano::tools
