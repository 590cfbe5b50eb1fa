#include "veldrano/ui/controls/pixel_draw.h"

#include <cstdlib>

#include "veldrano/ui/controls/ole_color.h"

namespace veldrano::controls {

void FillRectColor(QPainter& painter, const Rect& rect, const QColor& color) {
  if (rect.Empty()) return;
  painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), color);
}

void DrawLineTo(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color) {
  if (y1 == y2) {
    if (x1 < x2) FillRectColor(painter, {x1, y1, x2, y1 + 1}, color);
    else if (x1 > x2) FillRectColor(painter, {x2 + 1, y1, x1 + 1, y1 + 1}, color);
    return;
  }
  if (x1 == x2) {
    if (y1 < y2) FillRectColor(painter, {x1, y1, x1 + 1, y2}, color);
    else FillRectColor(painter, {x1, y2 + 1, x1 + 1, y1 + 1}, color);
    return;
  }
  // Bresenham, stopping one pixel short of the end.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    FillRectColor(painter, {x, y, x + 1, y + 1}, color);
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

void FrameRectColor(QPainter& painter, const Rect& r, const QColor& color) {
  if (r.Empty()) return;
  FillRectColor(painter, {r.left, r.top, r.right, r.top + 1}, color);
  FillRectColor(painter, {r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillRectColor(painter, {r.left, r.top, r.left + 1, r.bottom}, color);
  FillRectColor(painter, {r.right - 1, r.top, r.right, r.bottom}, color);
}

void SetPixelColor(QPainter& painter, int x, int y, const QColor& color) {
  FillRectColor(painter, {x, y, x + 1, y + 1}, color);
}

namespace {

// Top and left in the first colour, bottom and right in the second.
void Border(QPainter& painter, const Rect& r, OleColor topLeft, OleColor bottomRight) {
  if (r.Empty()) return;
  const QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
  FillRectColor(painter, {r.left, r.top, r.right - 1, r.top + 1}, tl);
  FillRectColor(painter, {r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  FillRectColor(painter, {r.left, r.bottom - 1, r.right, r.bottom}, br);
  FillRectColor(painter, {r.right - 1, r.top, r.right, r.bottom}, br);
}

}  // namespace

void DrawEdge(QPainter& painter, const Rect& rect, int edge) {
  Rect r = rect;
  if (edge & (kRaisedOuter | kSunkenOuter)) {
    if (edge & kRaisedOuter) Border(painter, r, k3DLight, k3DDarkShadow);
    else Border(painter, r, kButtonShadow, kButtonHighlight);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (edge & (kRaisedInner | kSunkenInner)) {
    if (edge & kRaisedInner) Border(painter, r, kButtonHighlight, kButtonShadow);
    else Border(painter, r, k3DDarkShadow, k3DLight);
  }
}

}  // namespace veldrano::controls
