#pragma once
// The splitter's geometry without a display: the strip along the panel's
// inner edge and the limits on the size a drag may give the panel.
#include <optional>

#include "veldrano/ui/controls/pixel_draw.h"

namespace veldrano::controls {

// Alignment of the panel at its form: 1 top, 2 bottom, 3 left, 4 right.
enum SplitAlign : int { kAlignTop = 1, kAlignBottom = 2, kAlignLeft = 3, kAlignRight = 4 };

struct SplitLimits {
  int SplitSize = 4;
  int MinSize = 16;
  int MaxSize = 0x7FFFFFFF;
};

// The strip of the panel's client rectangle that faces the MDI client (the
// whole rectangle for an unknown alignment) and its hit code (0 for none).
Rect SplitterStrip(int align, const Rect& client, int splitSize);
int SplitterHitCode(int align);

// Clamps the rectangle proposed while the panel is sized (screen
// coordinates): between MinSize and MaxSize, and never leaving the MDI client
// (client rectangle `mdi`) fewer than SplitSize pixels; `panel` is the
// panel's current rectangle.
Rect ClampSizing(int align, Rect proposed, const Rect& panel, std::optional<Rect> mdi,
                 const SplitLimits& limits);

// Moves the outline bar along the axis by the pointer's movement since the
// anchor and holds it at the limits; `clamped` tells that a limit held it.
struct TrackedBar {
  Rect bar;
  bool clamped = false;
};
TrackedBar TrackDragBar(int align, const Rect& bar, int anchorX, int anchorY, int x, int y,
                        const Rect& panel, std::optional<Rect> mdi, const SplitLimits& limits);

}  // namespace veldrano::controls
