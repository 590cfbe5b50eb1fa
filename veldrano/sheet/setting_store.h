#pragma once
// Commits one edited value of the sheet into the project model, finding the
// setting by the row's Name alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// The notice shown when USB is switched on while an interrupt is enabled.
inline constexpr int kUsbInterruptNotice = 524;

// An empty value stores nothing. Rows "Pin meter n", "Device" and "Enabled"
// (by page key) are handled here; every other row by its page's rule; a name
// without a rule shows "error case " + the name. A value that the project
// settings file cannot carry (double quote, "@", line break) is refused with
// a message and stores nothing.
void StoreSetting(WizardContext& context, const std::string& rowName, const std::string& valueText,
                  const std::string& pageKey, int16_t listIndex);

// True when the project settings file can carry `text`.
bool IsStorableText(std::string_view text);

}  // namespace veldrano::sheet
