/*
 * Paints the sheet's small pictures with QPainter at run time, so no image files are loaded. Page
 * pictures share one chip drawing and differ only in the mark looked up by page number; the close
 * image has two looks chosen by a flag. Neither function keeps state between calls.
 */
#include "veldrano/ui/sheet/sheet_pictures.h"

#include <QPainter>
#include <array>

namespace veldrano::ui {

namespace {

constexpr int kPageCount = 22;
constexpr int kPictureSize = 40;

// A short mark per page number, drawn on a chip body.
constexpr std::array<const char*, kPageCount + 1> kPageMarks = {
    "",    "TMR", "",    "CFG", "TX",  "A/D", "LCD", "GLC", "DOT", "KEY", "PWM", "SSP",
    "CNT", "7SG", "MOT", "COD", "CMP", "RC5", "GP2", "1W",  "",    "USB", "T1"};

}  // namespace

QPixmap SheetPagePicture(int number) {
  if (number < 1 || number > kPageCount) return {};
  QPixmap picture(kPictureSize, kPictureSize);
  // A new pixmap's contents are undefined, so it is cleared before anything is drawn around the
  // chip's outline.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Pins on both sides of the body.
  painter.setPen(QPen(QColor(150, 150, 150), 2));
  // Five pins a side, at y = 8, 14, 20, 26 and 32; the body is painted afterwards and covers their
  // inner ends.
  for (int y = 8; y <= 32; y += 6) {
    painter.drawLine(2, y, 8, y);
    painter.drawLine(32, y, 38, y);
  }
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(QColor(64, 64, 72));
  painter.drawRoundedRect(QRectF(7.5, 3.5, 25, 33), 3, 3);
  painter.setBrush(QColor(200, 200, 200));
  painter.drawEllipse(QRectF(10, 6, 4, 4));
  painter.setPen(QColor(255, 255, 192));
  QFont font("DejaVu Sans", 6);
  font.setBold(true);
  painter.setFont(font);
  // The range check at the top keeps this index inside the table, whose entry 0 is only a filler.
  // Pages 2 and 20 have an empty mark and show their number instead.
  const QString mark = QString::fromLatin1(kPageMarks[static_cast<std::size_t>(number)]);
  painter.drawText(QRectF(7, 10, 26, 24), Qt::AlignCenter, mark.isEmpty() ? QString::number(number) : mark);
  return picture;
}

QPixmap SheetClosePicture(bool pressed) {
  constexpr int kSize = 15;
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Held down, the left and top edges move in by one pixel while the right and bottom stay at
  // 13.5.
  const QRectF body = pressed ? QRectF(1.5, 1.5, 12, 12) : QRectF(0.5, 0.5, 13, 13);
  painter.setPen(QColor(60, 60, 60));
  painter.setBrush(pressed ? QColor(150, 40, 40) : QColor(210, 70, 60));
  painter.drawRoundedRect(body, 2, 2);
  painter.setPen(QPen(Qt::white, pressed ? 1.5 : 2));
  // The cross runs from 4 to 10 when up and from 5.5 to 9.5 when pressed, which keeps it centred
  // on the body.
  const qreal inset = pressed ? 4.5 : 4;
  painter.drawLine(QPointF(body.left() + inset - 0.5, body.top() + inset - 0.5),
                   QPointF(body.right() - inset + 0.5, body.bottom() - inset + 0.5));
  painter.drawLine(QPointF(body.right() - inset + 0.5, body.top() + inset - 0.5),
                   QPointF(body.left() + inset - 0.5, body.bottom() - inset + 0.5));
  return picture;
}

}  // namespace veldrano::ui
