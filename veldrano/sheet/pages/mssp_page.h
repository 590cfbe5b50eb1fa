#pragma once
// The MSSP page: the I2C memory and SPI bus settings of the serial port, in
// the full module's form or, without SSPCON2, as pins the user picks.
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kMsspPageNumber = 11;

void BuildMsspPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> MsspPageRules();

}  // namespace veldrano::sheet
