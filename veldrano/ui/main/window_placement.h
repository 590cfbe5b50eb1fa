#pragma once
// The main window's placement and the last project path in the settings
// store (section "Settings" under the application title).
#include <string>

namespace veldrano::ui {

inline constexpr const char* kPlacementSection = "Settings";

// A first start's window is this much smaller than the screen each way, twips.
inline constexpr int kFirstStartMargin = 1000;

// Left, top, width and height in twips.
struct WindowPlacement {
  long left = 0, top = 0, width = 0, height = 0;
};

// Stored values, each the number at the start of its text (0 without one);
// empty values give left and top 500 and a size kFirstStartMargin below the
// screen's.
WindowPlacement ReadWindowPlacement(const std::string& appTitle, long screenWidthTwips, long screenHeightTwips);
void SaveWindowPlacement(const std::string& appTitle, const WindowPlacement& placement);

// The last project path; `absent` when none is stored.
std::string ReadLastProjectPath(const std::string& appTitle, const std::string& absent);
void SaveLastProjectPath(const std::string& appTitle, const std::string& path);

}  // namespace veldrano::ui
