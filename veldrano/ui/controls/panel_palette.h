#pragma once
// The colour schemes of the collapsible panels.
#include <optional>

#include "veldrano/ui/controls/ole_color.h"

namespace veldrano::controls {

enum class PanelKind { Frame, FrameMod };

struct PanelColors {
  OleColor ButtonColor;
  OleColor ButtonHighlightColor;
  OleColor BorderColor;
  OleColor ForeColor;
  OleColor GradientBottom;
  OleColor GradientTop;
  OleColor HeaderGradientBottom;
  OleColor HeaderGradientTop;
};

// The palette of a scheme number, or the disabled palette for a disabled
// control; nothing for a number the kind has no row for.
std::optional<PanelColors> SchemeColors(PanelKind kind, int scheme, bool enabled);

}  // namespace veldrano::controls
