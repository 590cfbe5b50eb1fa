#pragma once
// The general page: the device, its vector origins, the oscillator and its
// tuning, pull-ups, the PAUSE limits, the largest array and the feature
// summary, with the store rules of its rows.
#include <filesystem>
#include <string>
#include <vector>

#include "veldrano/sheet/page_catalogue.h"

namespace veldrano::sheet {

inline constexpr int kGeneralPageNumber = 3;
inline constexpr const char* kConfigurationHeader = "Configuration Bits";

void BuildGeneralPage(WizardContext& context, SheetPage& page);
std::vector<StoreRule> GeneralPageRules();

// The origins file that a vector-origin row writes: the user's own copy of
// DEV_ini/<device>.ini, which the device load reads first.
std::filesystem::path DeviceOriginsFileForWrite(const std::filesystem::path& programFolder,
                                                const std::string& deviceName);

}  // namespace veldrano::sheet
