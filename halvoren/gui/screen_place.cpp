/*
 * Shifts a window back into its screen's work area, moving it only when the clamped corner differs
 * from the present one.
 */
#include "screen_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace halvoren::gui {

QPoint PlaceWithin(const QRect& frame, const QRect& area) {
  // QRect::right() is left + width - 1, hence the + 1. In an area 0..99 wide, a frame 30 wide at
  // 90 goes to 70.
  const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
  const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
  return {left, top};
}

void KeepOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QPoint place = PlaceWithin(frame, screen->availableGeometry());
  if (place != frame.topLeft()) window.move(place);
}

}  // namespace halvoren::gui
