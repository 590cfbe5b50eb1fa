#pragma once
// What the HID terminal shows and reads, without Qt: the device list's
// entries, the value labels, the log lines and its bounded text, the byte
// boxes' key filter and their hexadecimal values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "veldrano/base/message_box.h"

namespace veldrano::tools {

// The log views of the option buttons "(hex)", "(asci)" and "(dec)".
enum class HidLogView { Hex, Ascii, Dec };

inline constexpr const char* kNoHidDevices = "No HID devices are connected";
inline constexpr int kByteBoxCount = 64;

// A list entry: vendor name, " - ", product name, each up to its first NUL.
std::string DeviceEntry(const std::string& vendorName, const std::string& productName);
// A text as a value label shows it: one blank, then the text up to its NUL.
std::string ValueLabel(const std::string& text);
// Upper-case hexadecimal without leading zeros ("FF", "0").
std::string HexNumber(std::int64_t value);
// A library report length as the terminal counts it: the report-identifier
// byte left out (a length of 0 stays 0).
std::int32_t DataLength(std::int32_t libraryLength);

// "RD"/"WR" and one blank before each of `bytes[1]` to `bytes[count]` in the
// view's form (bytes past the buffer's end are left out).
std::string LogLine(const char* head, const std::vector<std::uint8_t>& bytes, std::int32_t count, HidLogView view);
// The log takes no more text than this; a line that does not fit is the
// log's overflow.
inline constexpr std::size_t kLogCapacity = 65535;
bool LogTakes(std::size_t current, std::size_t added);

// The byte boxes' key filter: the character's upper-case code for 0-9, A-F,
// a-f and backspace (8); 0 refuses the key.
int ByteBoxKey(int code);
// A byte box's value (a text of at most two characters): 0 for the empty text; otherwise the hexadecimal
// conversion, which shows its message and gives 0 for a text it cannot read.
std::uint8_t ByteBoxValue(const std::string& text, MessageBox& messages);

}  // namespace veldrano::tools
