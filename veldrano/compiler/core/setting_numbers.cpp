/*
 * Passes each conversion to the runtime's Val, CDbl and CStr, so settings follow one set of number
 * rules.
 */
#include "veldrano/compiler/core/setting_numbers.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {

double SettingNumber(std::string_view text) { return vb::Val(text); }

std::optional<double> SettingNumberIfWhole(std::string_view text) { return vb::CDbl(text); }

std::string SettingText(double value) { return vb::CStr(value); }

}  // namespace veldrano::compiler
