#pragma once
// The keypad page: the keypad routines on or off, and the button that shows
// the keypad set-up window.
#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kKeypadPageNumber = 9;

void BuildKeypadPage(WizardContext& context, SheetPage& page);

}  // namespace veldrano::sheet
