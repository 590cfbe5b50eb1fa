/*
 * Paints each picture into a new transparent pixmap. The icon is drawn on its own and returned
 * early, while the others are a button face with a dark glyph on top. A pressed picture differs
 * from its released partner in the shades of the face and in a glyph moved by one pixel.
 */
#include "veldrano/ui/editors/frame_pictures.h"

#include <QPainter>

namespace veldrano::editors {

namespace {

bool Pressed(FramePicture p) {
  return p == FramePicture::ClosePressed || p == FramePicture::MaximisePressed || p == FramePicture::RollUpPressed ||
         p == FramePicture::RestorePressed;
}

// Released, the top and left edges are light and the bottom and right dark; pressed, the shades
// swap and the face darkens.
void DrawButtonFace(QPainter& g, bool pressed) {
  g.setPen(QColor(pressed ? 0x40 : 0xF0, pressed ? 0x40 : 0xF0, pressed ? 0x40 : 0xF0));
  g.setBrush(pressed ? QColor(0xB0, 0xB0, 0xB0) : QColor(0xD8, 0xD8, 0xD8));
  // A one-pixel outline adds a pixel to each side, so 15 covers all 16 pixels.
  g.drawRect(0, 0, 15, 15);
  g.setPen(QColor(pressed ? 0xF0 : 0x50, pressed ? 0xF0 : 0x50, pressed ? 0xF0 : 0x50));
  g.drawLine(15, 0, 15, 15);
  g.drawLine(0, 15, 15, 15);
}

}  // namespace

QPixmap DrawFramePicture(FramePicture picture) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  const int shift = Pressed(picture) ? 1 : 0;
  if (picture == FramePicture::Icon) {
    g.setPen(QColor(0x20, 0x20, 0x60));
    g.setBrush(QColor(0xF8, 0xF8, 0xF0));
    g.drawRect(2, 1, 11, 13);
    g.setPen(QColor(0x30, 0x60, 0xA0));
    // Draws lines at y = 4, 6, 8 and 10. As y % 4 is 0 or 2 in turn, they end at x = 11, 9, 11 and
    // 9, like lines of text.
    for (int y = 4; y <= 11; y += 2) g.drawLine(4, y, 11 - (y % 4), y);
    return pixmap;
  }
  DrawButtonFace(g, Pressed(picture));
  // Comes after the face is drawn, so only the glyph moves.
  g.translate(shift, shift);
  QPen pen(QColor(0x10, 0x10, 0x10));
  pen.setWidth(2);
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
  switch (picture) {
    case FramePicture::CloseReleased:
    case FramePicture::ClosePressed:
      g.drawLine(4, 4, 11, 11);
      g.drawLine(11, 4, 4, 11);
      break;
    case FramePicture::MaximiseReleased:
    case FramePicture::MaximisePressed:
      g.drawRect(4, 4, 7, 7);
      break;
    case FramePicture::RollUpReleased:
    case FramePicture::RollUpPressed:
      g.drawLine(4, 10, 8, 5);
      g.drawLine(8, 5, 12, 10);
      break;
    case FramePicture::RestoreReleased:
    case FramePicture::RestorePressed:
      pen.setWidth(1);
      g.setPen(pen);
      g.drawRect(6, 3, 6, 6);
      // The front square is filled to hide the part of the rear one that it overlaps.
      g.setBrush(QColor(0xD8, 0xD8, 0xD8));
      g.drawRect(3, 6, 6, 6);
      break;
    default:
      break;
  }
  return pixmap;
}

}  // namespace veldrano::editors
