#pragma once
// Reading the texts in which the sheet keeps pins and configuration choices.
#include <optional>
#include <string>
#include <string_view>

#include "veldrano/project/device/device_records.h"

namespace veldrano::sheet {

// A pin kept as a port name, a comma and a bit number (PORTB,3 or GPIO,2).
struct PinText {
  std::string port;
  int bit = 0;
};

// The pin at the start of `text` (blanks around it aside, cut before its first
// blank): the port before the first comma, the bit after it as a whole number.
// nullopt for a text without a comma, an empty port or a bit outside 0..7.
std::optional<PinText> ReadPinText(std::string_view text);

// The text of the chosen setting (ConfigMark) of one configuration field; empty
// when the word, the field or the mark lies outside the table.
std::string ChosenSettingText(const ConfigBitTable& table, int word, int field);

}  // namespace veldrano::sheet
