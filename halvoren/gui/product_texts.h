#pragma once
// The product's name and the texts built from it for captions.
#include <string>

#include "halvoren/run/assembler_state.h"

namespace halvoren::gui {

inline constexpr const char* kProductName = "Zelko";
inline constexpr const char* kCompanyName = "The Veldrano Developers";

// "Zelko v5.14"
inline std::string VersionCaption() { return std::string(kProductName) + " v" + VersionText(); }

// "Zelko v5.14 - The Veldrano Developers"
inline std::string CompanyCaption() { return VersionCaption() + " - " + kCompanyName; }

// The application title: "Zelko - The Veldrano Developers"
inline std::string ApplicationTitle() { return std::string(kProductName) + " - " + kCompanyName; }

}  // namespace halvoren::gui
