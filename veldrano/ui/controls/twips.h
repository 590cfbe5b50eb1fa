#pragma once
// Sizes of the controls are kept in twips; this is the one place that turns
// them into pixels and back (15 twips make one pixel at 96 dpi).
#include <QRect>

#include <cmath>

namespace veldrano::controls {

inline constexpr int kTwipsPerPixel = 15;

// Float to integer, to the nearest value with halves to the even neighbour.
inline long RoundEven(double value) { return std::lrint(std::nearbyint(value)); }

inline int TwipsToPixels(double twips) { return static_cast<int>(RoundEven(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// A control's place and size given in twips, in pixels.
inline QRect TwipsRect(double left, double top, double width, double height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace veldrano::controls
