/*
 * Draws the chip logo from fractions of the requested size, with one paint routine shared by the
 * pixmaps, the window icon and the live widget.
 */
#include "logo_picture.h"

#include <QPainter>

namespace halvoren::gui {
namespace {

void PaintLogo(QPainter& p, int size) {
  p.setRenderHint(QPainter::Antialiasing);
  const qreal pin = size / 10.0;
  const QRectF body(size * 0.2, size * 0.12, size * 0.6, size * 0.76);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(160, 160, 160));
  for (int i = 0; i < 4; ++i) {
    // Spreads the four pin centres evenly from 0.8 pin below the body's top to 0.8 pin above its
    // bottom: at size 100 they lie at 20, 40, 60 and 80.
    const qreal y = body.top() + pin * 0.8 + i * (body.height() - pin * 1.6) / 3.0 - pin / 2;
    p.drawRect(QRectF(body.left() - pin * 1.2, y, pin * 1.2, pin));
    p.drawRect(QRectF(body.right(), y, pin * 1.2, pin));
  }
  p.setBrush(QColor(30, 40, 60));
  p.drawRoundedRect(body, size * 0.05, size * 0.05);
  p.setBrush(QColor(90, 100, 120));
  p.drawEllipse(QPointF(body.center().x(), body.top() + pin), pin * 0.5, pin * 0.5);
  p.setPen(QPen(QColor(0, 220, 0), size * 0.07, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  const qreal l = body.left() + body.width() * 0.22, r = body.right() - body.width() * 0.22;
  const qreal t = body.top() + body.height() * 0.3, b = body.bottom() - body.height() * 0.2;
  p.drawPolyline(QPolygonF({QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)}));
}

}  // namespace

QPixmap LogoPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  PaintLogo(p, size);
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn afresh rather than scaled from one bitmap.
  for (int size : {16, 32, 48}) icon.addPixmap(LogoPixmap(size));
  return icon;
}

LogoPicture::LogoPicture(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintLogo(p, std::min(width(), height()));
}

}  // namespace halvoren::gui
