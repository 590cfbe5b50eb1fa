/*
 * Paints the small pictures at run time as antialiased shapes on transparent pixmaps, so no image
 * files are needed. The fixed-size ones use pixel coordinates directly, while ProgramIcon has
 * ProgramPicture draw the same design once per size and leaves the choice among them to QIcon.
 */
#include "veldrano/ui/main/drawn_pictures.h"

#include <QPainter>

namespace veldrano::ui {

QPixmap AbortPicture(bool pressed) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 0, 0), 1));
  p.setBrush(pressed ? QColor(140, 20, 20) : QColor(210, 50, 40));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  // Moves the cross half a pixel right and down while held, so that the button looks pushed in.
  const double shift = pressed ? 0.5 : 0.0;
  p.drawLine(QPointF(5.5 + shift, 5.5 + shift), QPointF(10.5 + shift, 10.5 + shift));
  p.drawLine(QPointF(10.5 + shift, 5.5 + shift), QPointF(5.5 + shift, 10.5 + shift));
  return pixmap;
}

QPixmap NoticePicture() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF triangle[3] = {{8, 1}, {15, 14.5}, {1, 14.5}};
  p.setPen(QPen(QColor(140, 100, 0), 1));
  p.setBrush(QColor(250, 200, 40));
  p.drawPolygon(triangle, 3);
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
  p.drawPoint(QPointF(8, 12.2));
  return pixmap;
}

QPixmap LinkArrowPicture() {
  QPixmap picture(7, 8);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x00, 0x80, 0x80));
  const QPointF arrow[3] = {{1, 0.5}, {6.5, 4}, {1, 7.5}};
  p.drawPolygon(arrow, 3);
  return picture;
}

namespace {

QPixmap ProgramPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // All that follows is laid out on a 32 x 32 grid: at size 48 the factor is 1.5, and the V's
  // stroke of 3.2 comes out 4.8 pixels wide.
  p.scale(size / 32.0, size / 32.0);
  // Pins on both sides of the package.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xB0, 0xB0, 0xB0));
  for (int i = 0; i < 4; ++i) {
    p.drawRect(QRectF(2, 7.5 + i * 5, 4, 2));
    p.drawRect(QRectF(26, 7.5 + i * 5, 4, 2));
  }
  // The body is drawn after the pins to cover their inner ends: the left pins reach x = 6, the
  // body begins at 5.5.
  p.setPen(QPen(QColor(0x00, 0x40, 0x40), 1));
  p.setBrush(QColor(0x00, 0x80, 0x80));
  p.drawRoundedRect(QRectF(5.5, 3.5, 21, 25), 2.5, 2.5);
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF v[3] = {{11, 10}, {16, 22}, {21, 10}};
  p.drawPolyline(v, 3);
  return picture;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(ProgramPicture(size));
  return icon;
}

}  // namespace veldrano::ui
