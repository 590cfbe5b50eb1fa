#pragma once
// Child windows of the MDI work area. Every child opens at its design place
// and size (twips), kept inside the visible work area, and gets either a
// sizing border or a fixed size. Bringing a child to the front also brings it
// into view, and a work area made smaller keeps its children inside (the
// sizable ones shrink to it).
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace veldrano::controls {

enum class ChildFrame { Sizable, Fixed };

// A design place and size in twips; a width or height of 0 keeps the body's
// own.
struct DesignRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// `window` moved into the rectangle (0, 0, area): a window larger than the
// area starts at its top or left edge, or, with `shrink`, is cut to the
// area's size first.
QRect KeptInside(const QRect& window, const QSize& area, bool shrink);

// Puts `body` into a frameless child window of `area` (deleted when it
// closes) at `design`, kept inside the visible work area. A sizable child
// gets a sizing border and shrinks to a smaller work area; a fixed one keeps
// its size.
QMdiSubWindow* AddChildWindow(QMdiArea& area, QWidget* body, const DesignRect& design, ChildFrame frame);

// Gives `area` scroll bars for children that lie outside it, and keeps its
// children inside when it gets smaller. AddChildWindow does this too.
void WatchWorkArea(QMdiArea& area);

// Moves `window` inside its work area; a sizable one also shrinks to it.
void KeepInWorkArea(QMdiSubWindow& window);

// Shows, raises and activates `window` and moves it into view.
void BringToFront(QMdiSubWindow& window);

// The border by which the user sizes `frame`, `width` pixels wide on every
// side and drawn as a tool window's border.
void AddSizingBorder(QWidget& frame, int width = 4);
bool HasSizingBorder(const QWidget& frame);

}  // namespace veldrano::controls
