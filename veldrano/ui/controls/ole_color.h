#pragma once
// Colour values as the controls hold them: 0x00BBGGRR, or 0x800000nn for the
// system colour with index nn.
#include <QColor>
#include <cstdint>

namespace veldrano::controls {

using OleColor = uint32_t;

inline constexpr OleColor kButtonFace = 0x8000000F;
inline constexpr OleColor kWindowText = 0x80000008;
inline constexpr OleColor kHighlight = 0x8000000D;
inline constexpr OleColor kWindow = 0x80000005;
inline constexpr OleColor kButtonShadow = 0x80000010;
inline constexpr OleColor kButtonHighlight = 0x80000014;
inline constexpr OleColor k3DDarkShadow = 0x80000015;
inline constexpr OleColor k3DLight = 0x80000016;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Red, green and blue of the low three bytes (a system colour is not translated).
Rgb SplitColor(OleColor color);
OleColor RgbColor(int red, int green, int blue);

inline bool IsSystemColor(OleColor color) { return (color >> 24) == 0x80; }

// A system colour becomes the RGB value it has now (from the application's
// palette); any other value is returned unchanged.
OleColor TranslateColor(OleColor color);

// For drawing: the translated colour as a QColor.
QColor ToQColor(OleColor color);
// Pixel value of a QImage in Format_RGB32 for a plain RGB colour.
inline uint32_t ToPixel(OleColor rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
inline OleColor FromPixel(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

}  // namespace veldrano::controls
