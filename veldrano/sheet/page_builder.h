#pragma once
// Builds the rows of one page from the project model and the loaded device.
#include <string>

#include "veldrano/sheet/sheet_row.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// The key of the general page, the one page that keeps the keypad window open
// and shows the configuration words under its rows.
inline constexpr const char* kGeneralPageKey = "genopt";

// Makes `pageKey` the current page, closes the keypad window for any page but
// the general page, and runs the branch of the lower-cased key. A key that
// names no page gives a page without rows.
SheetPage BuildPage(WizardContext& context, const std::string& pageKey, const std::string& caption);

}  // namespace veldrano::sheet
