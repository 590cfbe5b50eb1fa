#pragma once
// The graphic LCD page: the display's pins and bus, the built-in fonts with
// the program memory they take, the busy test and the enable.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kGlcdPageNumber = 7;
// Value colour of the font memory when the fonts do not fit the device.
inline constexpr OleColour kFontMemoryWarningColour = 0x8080FF;

// A device with fewer than 14 pins on ports of two or more pins shows one
// "Unimplemented" row and switches the graphic LCD off.
void BuildGlcdPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> GlcdPageRules();

}  // namespace veldrano::sheet
