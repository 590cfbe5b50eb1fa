/*
 * Places child windows in a QMdiArea, keeps them inside it and gives frameless ones a border to
 * size them by. AddChildWindow is the main path: it sets up the area's watch, wraps the body,
 * applies the design position and size, then either adds the sizing border or fixes the size. The
 * watch repeats the placement when the area is shown or resized. Whether a frame has the border is
 * recorded as a property on the frame, and that also decides whether a window may be shrunk to
 * fit.
 */
#include "veldrano/ui/controls/mdi_placement.h"

#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <array>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {

// Dynamic property that marks a frame as having its border; AddSizingBorder sets it and
// HasSizingBorder reads it.
constexpr const char* kSizableProperty = "veldranoSizable";

// Which edges of the frame a grip moves.
struct Edges {
  bool left = false, top = false, right = false, bottom = false;
};

Qt::CursorShape CursorFor(const Edges& e) {
  // Corners have two flags set, so they must be tested before the single sides; left with bottom,
  // for example, would otherwise get the horizontal cursor.
  if ((e.left && e.top) || (e.right && e.bottom)) return Qt::SizeFDiagCursor;
  if ((e.right && e.top) || (e.left && e.bottom)) return Qt::SizeBDiagCursor;
  if (e.left || e.right) return Qt::SizeHorCursor;
  return Qt::SizeVerCursor;
}

// One side or corner of the sizing border: paints its part of the border and
// sizes the frame while the left button is held on it.
class SizingGrip : public QWidget {
 public:
  SizingGrip(QWidget& frame, Edges edges) : QWidget(&frame), frame_(frame), edges_(edges) {
    setCursor(CursorFor(edges));
    setAttribute(Qt::WA_NoSystemBackground);
  }
  Edges edges() const { return edges_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // The outer line of the border, in the frame's coordinates.
    const QRect outer = QRect(QPoint(0, 0), frame_.size()).translated(-pos());
    p.setPen(palette().color(QPalette::Dark));
    // Every grip draws the whole frame's rectangle, shifted into its own coordinates and clipped
    // to its area, so the eight pieces join into continuous lines.
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(outer.adjusted(1, 1, -2, -2));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Global coordinates are needed because the grip itself moves as the frame is resized.
    pressAt_ = event->globalPosition().toPoint();
    startGeometry_ = frame_.geometry();
    pressed_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    // The offset is measured from the press and applied to the starting geometry, so stopping at
    // the least size adds no drift over many moves.
    const QPoint d = event->globalPosition().toPoint() - pressAt_;
    QRect g = startGeometry_;
    const QSize least = frame_.minimumSizeHint().expandedTo(frame_.minimumSize()).expandedTo(QSize(40, 20));
    // QRect::right() is left + width - 1, hence the + 1. With right 299 and a least width of 40,
    // left stops at 260, which leaves exactly 40 pixels. The opposite edge stays put.
    if (edges_.left) g.setLeft(std::min(g.left() + d.x(), g.right() - least.width() + 1));
    if (edges_.right) g.setRight(std::max(g.right() + d.x(), g.left() + least.width() - 1));
    if (edges_.top) g.setTop(std::min(g.top() + d.y(), g.bottom() - least.height() + 1));
    if (edges_.bottom) g.setBottom(std::max(g.bottom() + d.y(), g.top() + least.height() - 1));
    frame_.setGeometry(g);
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }

 private:
  QWidget& frame_;
  Edges edges_;
  bool pressed_ = false;
  QPoint pressAt_;
  QRect startGeometry_;
};

// Keeps the grips on the frame's edges and above its contents.
class SizingBorder : public QObject {
 public:
  SizingBorder(QWidget& frame, int width) : QObject(&frame), frame_(frame), width_(width) {
    const std::array<Edges, 8> all = {{{true, false, false, false},
                                       {false, true, false, false},
                                       {false, false, true, false},
                                       {false, false, false, true},
                                       {true, true, false, false},
                                       {false, true, true, false},
                                       {true, false, false, true},
                                       {false, false, true, true}}};
    // The grips are children of the frame, which deletes them; the QPointers then turn null and
    // Place skips them.
    for (std::size_t i = 0; i < all.size(); ++i) grips_[i] = new SizingGrip(frame, all[i]);
    frame.installEventFilter(this);
    Place();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    // A new child is stacked above the grips, so ChildAdded has to raise them again just as a
    // resize has to move them.
    if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::ChildAdded || type == QEvent::LayoutRequest ||
        type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::WindowStateChange)
      Place();
    return false;
  }

 private:
  void Place() {
    // Corners are squares of twice the border width. With a width of 4 and a 300 x 200 frame they
    // are 8 x 8, and the left grip is 4 x 184 starting at y = 8.
    const int w = frame_.width(), h = frame_.height(), b = width_, c = 2 * width_;
    // The contents lie inside the border, not under it.
    if (QLayout* inner = frame_.layout(); inner && inner->contentsMargins() != QMargins(b, b, b, b))
      inner->setContentsMargins(b, b, b, b);
    for (SizingGrip* grip : grips_) {
      if (!grip) continue;
      const Edges e = grip->edges();
      const bool corner = (e.left || e.right) && (e.top || e.bottom);
      QRect r;
      if (corner) {
        r = QRect(e.left ? 0 : w - c, e.top ? 0 : h - c, c, c);
      } else if (e.left || e.right) {
        r = QRect(e.left ? 0 : w - b, c, b, std::max(0, h - 2 * c));
      } else {
        r = QRect(c, e.top ? 0 : h - b, std::max(0, w - 2 * c), b);
      }
      grip->setGeometry(r);
      grip->show();
      grip->raise();
    }
  }

  QWidget& frame_;
  int width_;
  std::array<QPointer<SizingGrip>, 8> grips_;
};

// Keeps the children of a work area inside it when the area gets smaller.
class WorkAreaWatch : public QObject {
 public:
  explicit WorkAreaWatch(QMdiArea& area) : QObject(&area), area_(area) { area.installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The viewport takes its new size after the area's own handler: move the
    // children once it has.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && !pending_) {
      pending_ = true;
      // The flag merges a burst of resizes into one pass. As the call is queued on this object, it
      // is dropped if the watch is destroyed first.
      QMetaObject::invokeMethod(this, [this] { KeepChildrenInside(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void KeepChildrenInside() {
    // Cleared before the visibility test, so a pass that ends early does not block later ones.
    pending_ = false;
    if (!area_.isVisible()) return;
    for (QMdiSubWindow* sub : area_.subWindowList()) KeepInWorkArea(*sub);
  }

  QMdiArea& area_;
  bool pending_ = false;
};

}  // namespace

QRect KeptInside(const QRect& window, const QSize& area, bool shrink) {
  QRect r = window;
  if (shrink) r.setSize(r.size().boundedTo(area));
  // The outer max wins for a window larger than the area, keeping its top left corner in view. In
  // an area 800 wide, a window 300 wide at 700 moves to 500, and one 900 wide goes to 0.
  const int left = std::max(0, std::min(r.left(), area.width() - r.width()));
  const int top = std::max(0, std::min(r.top(), area.height() - r.height()));
  r.moveTo(left, top);
  return r;
}

QMdiSubWindow* AddChildWindow(QMdiArea& area, QWidget* body, const DesignRect& design, ChildFrame frame) {
  WatchWorkArea(area);
  auto* sub = new QMdiSubWindow;
  sub->setWidget(body);
  // Closing the window deletes it, so a caller that keeps the returned pointer must allow for
  // that.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // No title bar: each window's caption strip stands for it.
  sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
  area.addSubWindow(sub);
  const QSize own = body->size();
  // Width and height are decided separately: a design value of zero or less takes the body's own
  // size.
  const QSize size(design.width > 0 ? TwipsToPixels(design.width) : own.width(),
                   design.height > 0 ? TwipsToPixels(design.height) : own.height());
  sub->setGeometry(QRect(QPoint(TwipsToPixels(design.left), TwipsToPixels(design.top)), size));
  if (frame == ChildFrame::Sizable) {
    AddSizingBorder(*sub);
  } else {
    sub->setFixedSize(size);
  }
  KeepInWorkArea(*sub);
  return sub;
}

void WatchWorkArea(QMdiArea& area) {
  // The object name makes this safe to repeat, as AddChildWindow does for each window; a second
  // watch would only double the work.
  if (area.findChild<QObject*>("veldranoWorkAreaWatch", Qt::FindDirectChildrenOnly)) return;
  auto* watch = new WorkAreaWatch(area);
  watch->setObjectName("veldranoWorkAreaWatch");
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void KeepInWorkArea(QMdiSubWindow& window) {
  QMdiArea* area = window.mdiArea();
  // Before the work area is laid out its size means nothing; its watch moves
  // the window when it shows.
  if (area == nullptr || !area->isVisible() || window.isMaximized() || window.isMinimized()) return;
  // Only windows with a sizing border are shrunk; a fixed one is just moved.
  const QRect inside = KeptInside(window.geometry(), area->viewport()->size(), HasSizingBorder(window));
  if (inside != window.geometry()) window.setGeometry(inside);
}

void BringToFront(QMdiSubWindow& window) {
  window.show();
  window.raise();
  if (QMdiArea* area = window.mdiArea()) area->setActiveSubWindow(&window);
  KeepInWorkArea(window);
}

void AddSizingBorder(QWidget& frame, int width) {
  if (HasSizingBorder(frame)) return;
  frame.setProperty(kSizableProperty, true);
  // The frame becomes the parent and owns the border object, so no pointer is kept.
  new SizingBorder(frame, width);
}

bool HasSizingBorder(const QWidget& frame) { return frame.property(kSizableProperty).toBool(); }

}  // namespace veldrano::controls
