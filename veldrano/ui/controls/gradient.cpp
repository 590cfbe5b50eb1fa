/*
 * Blends two colours over a number of rows, channel by channel, and paints each result across a
 * whole picture line. The picture takes its colours from the row list, so both follow the same
 * rounding.
 */
#include "veldrano/ui/controls/gradient.h"

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

std::vector<OleColor> GradientRows(int height, OleColor first, OleColor second) {
  std::vector<OleColor> rows;
  if (height <= 0) return rows;
  rows.reserve(static_cast<size_t>(height));
  const Rgb a = SplitColor(first);
  const Rgb b = SplitColor(second);
  // f is the share of the first colour, falling from 1 on the top row to 0 on the bottom one, so
  // both ends are exact. Halves go to the even number.
  const auto channel = [](int from, int to, double f) {
    return static_cast<int>(RoundEven((from - to) * f + to));
  };
  for (int i = 0; i < height; ++i) {
    // One row has no span to divide: it shows the first colour.
    const double f = height == 1 ? 1.0 : static_cast<double>(height - 1 - i) / (height - 1);
    rows.push_back(RgbColor(channel(a.red, b.red, f), channel(a.green, b.green, f),
                            channel(a.blue, b.blue, f)));
  }
  return rows;
}

QImage CreateGradientPicture(int width, int height, OleColor first, OleColor second) {
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_RGB32);
  const std::vector<OleColor> rows = GradientRows(height, first, second);
  for (int y = 0; y < height; ++y) {
    const uint32_t pixel = ToPixel(rows[static_cast<size_t>(y)]);
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    std::fill(line, line + width, pixel);
  }
  return image;
}

}  // namespace veldrano::controls
