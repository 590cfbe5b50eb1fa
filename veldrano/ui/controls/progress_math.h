#pragma once
// The computations of the progress bar that need no display: the mapping
// between Value and the percentage, the caption, colour tints and blends,
// and the block layout of the block styles.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/ui/controls/pixel_draw.h"
#include "veldrano/ui/controls/ole_color.h"

namespace veldrano::controls {

// Percent = round(Value * 100 / Max + Min). Nothing when Max is 0, when
// Value * 100 leaves the 32-bit range or when the percentage does.
std::optional<int32_t> ProgressPercent(int32_t value, int32_t min, int32_t max);
// Value as read back from the percentage: round(Percent / 100 * Max / d),
// d = Min when Min > 0, else 1 (clamped to the 32-bit range).
int32_t ProgressValue(int32_t percent, int32_t min, int32_t max);

// "Searching.." for style 2, else the percentage followed by " %".
std::string ProgressCaption(int scrolling, int percent);

// Tints each channel towards white: amount + c * (255 - amount) \ 255, at most 255.
OleColor LightenColor(OleColor color, int amount);
// Mixes two colours channel by channel: a * weight / 255 + b * (255 - weight) / 255.
OleColor BlendColors(OleColor a, OleColor b, int weight);

// Where the fill of a block style ends.
struct BlockLayout {
  Rect clientRect;  // shifted right by 3 until the frame is drawn
  Rect barRect;
  int blockWidth = 0;
  int blockGap = 0;
  double fillFraction = 0;
  int Cell() const { return blockWidth + blockGap; }
};
BlockLayout LayoutBlocks(int scrolling, int orientation, int percent, int width, int height);

}  // namespace veldrano::controls
