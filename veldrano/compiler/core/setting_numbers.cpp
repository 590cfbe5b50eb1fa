#include "veldrano/compiler/core/setting_numbers.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {

double SettingNumber(std::string_view text) { return vb::Val(text); }

}  // namespace veldrano::compiler
