/*
 * Keeps the main window's rectangle and the last project path under one section of the settings
 * store. Each number is written as plain decimal text and read back through ReadTwips, so the key
 * names used for reading and for saving must stay the same pairwise.
 */
#include "veldrano/ui/main/window_placement.h"

#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/ui/main/settings_store.h"

namespace veldrano::ui {

namespace {

long ReadTwips(const std::string& title, const char* key, const std::string& defaultValue) {
  const double value = vb::Val(GetRegSetting(title, kPlacementSection, key, defaultValue));
  // The limit of 1e9 keeps the rounded value inside a 32-bit long; a number beyond it, or one that
  // is not finite, reads as 0.
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
  return std::lround(value);
}

}  // namespace

WindowPlacement ReadWindowPlacement(const std::string& appTitle, long screenWidthTwips, long screenHeightTwips) {
  WindowPlacement p;
  p.left = ReadTwips(appTitle, "MainLeft", "500");
  p.top = ReadTwips(appTitle, "MainTop", "500");
  // A screen 28800 twips wide gives a default width of 27800.
  p.width = ReadTwips(appTitle, "MainWidth", std::to_string(screenWidthTwips - kFirstStartMargin));
  p.height = ReadTwips(appTitle, "MainHeight", std::to_string(screenHeightTwips - kFirstStartMargin));
  return p;
}

void SaveWindowPlacement(const std::string& appTitle, const WindowPlacement& placement) {
  SaveRegSetting(appTitle, kPlacementSection, "MainLeft", std::to_string(placement.left));
  SaveRegSetting(appTitle, kPlacementSection, "MainTop", std::to_string(placement.top));
  SaveRegSetting(appTitle, kPlacementSection, "MainWidth", std::to_string(placement.width));
  SaveRegSetting(appTitle, kPlacementSection, "MainHeight", std::to_string(placement.height));
}

std::string ReadLastProjectPath(const std::string& appTitle, const std::string& absent) {
  return GetRegPath(appTitle, kPlacementSection, "Pathfile", absent);
}

void SaveLastProjectPath(const std::string& appTitle, const std::string& path) {
  SaveRegPath(appTitle, kPlacementSection, "Pathfile", path);
}

}  // namespace veldrano::ui
