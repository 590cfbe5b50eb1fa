#pragma once
// Pixel-exact drawing primitives with the rules the controls were drawn by:
// rectangles exclude their right and bottom edges, lines exclude their end
// point, frames are one pixel inside the rectangle.
#include <QColor>
#include <QPainter>

namespace veldrano::controls {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

// A one-pixel line from (x1, y1) towards (x2, y2); the end point is not drawn.
void DrawLineTo(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color);
void FillRectColor(QPainter& painter, const Rect& rect, const QColor& color);
// A one-pixel border just inside the rectangle.
void FrameRectColor(QPainter& painter, const Rect& rect, const QColor& color);
void SetPixelColor(QPainter& painter, int x, int y, const QColor& color);

// Three-dimensional edges: border bits and the four-sided flag.
inline constexpr int kRaisedOuter = 0x1;
inline constexpr int kSunkenOuter = 0x2;
inline constexpr int kRaisedInner = 0x4;
inline constexpr int kSunkenInner = 0x8;
inline constexpr int kEdgeEtched = kSunkenOuter | kRaisedInner;
inline constexpr int kEdgeBump = kRaisedOuter | kSunkenInner;
inline constexpr int kBorderRect = 0xF;
// Draws the outer and inner borders of `edge` on all four sides of the rectangle.
void DrawEdge(QPainter& painter, const Rect& rect, int edge);

}  // namespace veldrano::controls
