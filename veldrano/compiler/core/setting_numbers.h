#pragma once
// The project's settings are texts the sheet writes (the oscillator, a page's
// rate or clock). Their numbers are read here, as the sheet reads them:
// blanks, a sign, digits, one ".", an exponent; no digits read 0.
#include <string_view>

namespace veldrano::compiler {

double SettingNumber(std::string_view text);

}  // namespace veldrano::compiler
