#pragma once
// The choice lists whose items do not depend on the device or the settings.
#include <string_view>

#include "veldrano/sheet/lists/choice_list.h"

namespace veldrano::sheet {

// The loader of a fixed list, or an empty loader when `key` names none.
ChoiceLoader FixedListLoader(std::string_view key);

}  // namespace veldrano::sheet
