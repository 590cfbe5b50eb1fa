#include "veldrano/ui/controls/mdi_split.h"

#include <QLayout>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>

namespace veldrano::controls {

namespace {

// The checkered bar of the outline drag, drawn over the window.
class DragBarWidget : public QWidget {
 public:
  explicit DragBarWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
  }
};

Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

cMDISplit::cMDISplit(QObject* parent) : QObject(parent) {}

cMDISplit::~cMDISplit() { Detach(); }

void cMDISplit::SetFullDrag(bool bState) {
  if (bState == FullDrag_) return;
  if (!panel_) {
    FullDrag_ = bState;
    return;
  }
  QWidget* panel = panel_;
  QWidget* form = form_;
  const int align = align_;
  Detach();
  FullDrag_ = bState;
  align_ = align;
  HookPanel(panel, form);
}

void cMDISplit::Attach(QWidget* picThis, int align) {
  Detach();
  if (!picThis) return;
  align_ = align;
  HookPanel(picThis, picThis->window());
}

void cMDISplit::HookPanel(QWidget* panel, QWidget* form) {
  panel_ = panel;
  form_ = form;
  panel->setMouseTracking(true);
  panel->installEventFilter(this);
  if (!FullDrag_ && form) form->installEventFilter(this);
}

void cMDISplit::Detach() {
  if (!panel_) {
    panel_ = nullptr;
    form_ = nullptr;
    return;
  }
  EndDrag();
  sizing_ = false;
  panel_->removeEventFilter(this);
  panel_->unsetCursor();
  if (form_) form_->removeEventFilter(this);
  panel_ = nullptr;
  form_ = nullptr;
  delete barWidget_;
}

Rect cMDISplit::PanelRect() const {
  return FromQRect(QRect(panel_->mapToGlobal(QPoint(0, 0)), panel_->size()));
}

std::optional<Rect> cMDISplit::MdiClientRect() const {
  QMdiArea* mdi = nullptr;
  if (QWidget* parent = panel_->parentWidget()) {
    mdi = parent->findChild<QMdiArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (!mdi) mdi = panel_->window()->findChild<QMdiArea*>();
  }
  if (!mdi) return std::nullopt;
  return FromQRect(mdi->contentsRect());
}

int cMDISplit::SplitterHitTest(QPoint global) const {
  const QPoint local = panel_->mapFromGlobal(global);
  const Rect strip = SplitterStrip(align_, {0, 0, panel_->width(), panel_->height()}, limits_.SplitSize);
  const bool inside = local.x() >= strip.left && local.x() < strip.right && local.y() >= strip.top &&
                      local.y() < strip.bottom;
  return inside ? SplitterHitCode(align_) : 0;
}

void cMDISplit::UpdateCursor(QPoint global) {
  if (SplitterHitTest(global) != 0)
    panel_->setCursor(align_ == kAlignTop || align_ == kAlignBottom ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  else
    panel_->unsetCursor();
}

bool cMDISplit::eventFilter(QObject* watched, QEvent* event) {
  if (!panel_) return false;
  if (watched == form_ && watched != panel_) {
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowActivate) EndDrag();
    return false;
  }
  if (watched != panel_) return false;
  const auto type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  if (FullDrag_) {
    switch (type) {
      case QEvent::MouseMove:
        if (sizing_) {
          SizeTo(global);
          return true;
        }
        UpdateCursor(global);
        return false;
      case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || SplitterHitTest(global) == 0) return false;
        sizing_ = true;
        pressPoint_ = global;
        pressRect_ = PanelRect();
        return true;
      default:
        if (!sizing_) return false;
        sizing_ = false;
        return true;
    }
  }
  switch (type) {
    case QEvent::MouseMove:
      if (dragging_) {
        DragMove(global);
        return true;
      }
      UpdateCursor(global);
      return false;
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton || SplitterHitTest(global) == 0) return false;
      BeginDrag(global);
      return true;
    default:
      if (!dragging_) return false;
      EndDrag();
      return true;
  }
}

// ---- full drag ----

void cMDISplit::SizeTo(QPoint global) {
  Rect proposed = pressRect_;
  const int dx = global.x() - pressPoint_.x(), dy = global.y() - pressPoint_.y();
  switch (align_) {
    case kAlignLeft: proposed.right += dx; break;
    case kAlignRight: proposed.left += dx; break;
    case kAlignTop: proposed.bottom += dy; break;
    case kAlignBottom: proposed.top += dy; break;
    default: return;
  }
  ResizePanel(ClampSizing(align_, proposed, PanelRect(), MdiClientRect(), limits_));
}

void cMDISplit::ResizePanel(const Rect& r) {
  if (Horizontal()) panel_->setFixedWidth(std::max(0, r.Width()));
  else panel_->setFixedHeight(std::max(0, r.Height()));
  // The MDI area takes the remaining space at once.
  if (QWidget* parent = panel_->parentWidget())
    if (parent->layout()) parent->layout()->activate();
}

// ---- outline drag ----

void cMDISplit::BeginDrag(QPoint global) {
  if (dragging_) return;
  dragging_ = true;
  dragBar_ = PanelRect();
  switch (align_) {
    case kAlignLeft: dragBar_.left = dragBar_.right - limits_.SplitSize; break;
    case kAlignRight: dragBar_.right = dragBar_.left + limits_.SplitSize; break;
    case kAlignTop: dragBar_.top = dragBar_.bottom - limits_.SplitSize; break;
    case kAlignBottom: dragBar_.bottom = dragBar_.top + limits_.SplitSize; break;
    default: break;
  }
  anchor_ = global;
  DrawDragBar();
}

void cMDISplit::DragMove(QPoint global) {
  if (!dragging_) return;
  const TrackedBar tracked = TrackDragBar(align_, dragBar_, anchor_.x(), anchor_.y(), global.x(),
                                          global.y(), PanelRect(), MdiClientRect(), limits_);
  dragBar_ = tracked.bar;
  if (!tracked.clamped) anchor_ = global;
  DrawDragBar();
}

void cMDISplit::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (barWidget_) barWidget_->hide();
  Rect r = PanelRect();
  switch (align_) {
    case kAlignTop: r.bottom = dragBar_.bottom; break;
    case kAlignBottom: r.top = dragBar_.top; break;
    case kAlignLeft: r.right = dragBar_.right; break;
    case kAlignRight: r.left = dragBar_.left; break;
    default: return;
  }
  ResizePanel(r);
}

void cMDISplit::DrawDragBar() {
  QWidget* host = form_ ? form_.data() : panel_->window();
  if (!barWidget_) barWidget_ = new DragBarWidget(host);
  const QPoint topLeft = host->mapFromGlobal(QPoint(dragBar_.left, dragBar_.top));
  barWidget_->setGeometry(topLeft.x(), topLeft.y(), dragBar_.Width(), dragBar_.Height());
  barWidget_->raise();
  barWidget_->show();
}

}  // namespace veldrano::controls
