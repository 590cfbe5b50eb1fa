#pragma once
// The project's settings are texts the sheet writes (the oscillator, a page's
// rate or clock). This is their one reader: plans, checks and generators read
// a setting's number here, as the sheet reads it: blanks, a sign, digits, one
// ".", an exponent; no digits read 0. A number the compiler keeps in a
// setting's place is written back as the sheet writes it.
#include <optional>
#include <string>
#include <string_view>

namespace veldrano::compiler {

double SettingNumber(std::string_view text);
// nullopt for a text that is no number as a whole (a list entry typed over).
std::optional<double> SettingNumberIfWhole(std::string_view text);

std::string SettingText(double value);

}  // namespace veldrano::compiler
