#include "veldrano/ui/controls/progress_math.h"

#include <algorithm>
#include <limits>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
}  // namespace

std::optional<int32_t> ProgressPercent(int32_t value, int32_t min, int32_t max) {
  if (max == 0) return std::nullopt;
  const int64_t product = static_cast<int64_t>(value) * 100;
  if (product < std::numeric_limits<int32_t>::min() || product > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  const double percent = std::nearbyint(static_cast<double>(product) / max + min);
  if (percent < kInt32Min || percent > kInt32Max) return std::nullopt;
  return static_cast<int32_t>(percent);
}

int32_t ProgressValue(int32_t percent, int32_t min, int32_t max) {
  const double d = min > 0 ? min : 1;
  const double value = std::nearbyint(static_cast<double>(percent) / 100 * max / d);
  return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

std::string ProgressCaption(int scrolling, int percent) {
  if (scrolling == 2) return "Searching..";
  return std::to_string(percent) + " %";
}

OleColor LightenColor(OleColor color, int amount) {
  const auto c = static_cast<int64_t>(color);
  const int64_t channels[3] = {c & 0xFF, (c / 256) % 256, (c / 65536) % 256};
  int64_t out[3];
  for (int k = 0; k < 3; ++k) out[k] = std::min<int64_t>(255, amount + channels[k] * (255 - amount) / 255);
  return RgbColor(static_cast<int>(out[0]), static_cast<int>(out[1]), static_cast<int>(out[2]));
}

OleColor BlendColors(OleColor a, OleColor b, int weight) {
  const Rgb x = SplitColor(TranslateColor(a));
  const Rgb y = SplitColor(TranslateColor(b));
  const auto mix = [weight](int p, int q) {
    return static_cast<int>(RoundEven(p * weight / 255.0 + q * (255 - weight) / 255.0));
  };
  return RgbColor(mix(x.red, y.red), mix(x.green, y.green), mix(x.blue, y.blue));
}

BlockLayout LayoutBlocks(int scrolling, int orientation, int percent, int width, int height) {
  BlockLayout layout;
  layout.blockWidth = scrolling == 0 ? 6 : 0;
  layout.blockGap = 2;
  const int cell = layout.Cell();
  layout.clientRect = {3, 0, width, height};
  layout.barRect = layout.clientRect;
  layout.fillFraction = std::max(0.0, percent / 98.0);
  Rect& bar = layout.barRect;
  if (orientation == 0) {
    bar.right = static_cast<int>(RoundEven(layout.fillFraction * (width - 3) + 3));
    bar.right -= (bar.right - bar.left) % cell;
    if (bar.right < 3) bar.right = 3;
  } else {
    layout.fillFraction = 1 - layout.fillFraction;
    bar.top = static_cast<int>(RoundEven(layout.fillFraction * height));
    bar.top -= (bar.top - height) % cell;
    if (bar.top > height) bar.top = height;
  }
  return layout;
}

}  // namespace veldrano::controls
