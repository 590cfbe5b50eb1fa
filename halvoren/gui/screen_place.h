#pragma once
// The dialog's place on the desktop: wholly within a screen's work area.
#include <QPoint>
#include <QRect>

class QWidget;

namespace halvoren::gui {

// Top left corner for `frame` moved as little as it takes into `area`; a
// frame larger than the area starts at the area's top left.
QPoint PlaceWithin(const QRect& frame, const QRect& area);

// Moves the window, its frame included, into the work area of the screen
// under the frame's centre (the primary screen when no screen is there).
void KeepOnScreen(QWidget& window);

}  // namespace halvoren::gui
