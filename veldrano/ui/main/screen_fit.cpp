/*
 * Keeps top-level windows, frame included, within the available area of their screen.
 * SizeWithinScreen estimates the frame from style metrics, so it works before a window is shown,
 * while KeepFrameOnScreen measures the frame the window has. KeepFrameOnScreenWhenFramed runs that
 * correction at once and, if the native window is not yet exposed, again through a one-shot event
 * filter.
 */
#include "veldrano/ui/main/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "veldrano/ui/controls/mdi_placement.h"

namespace veldrano::ui {
namespace {

// May still be null when there is no screen at all; the callers then change nothing.
const QScreen* ScreenOf(const QWidget& window) {
  if (const QScreen* s = window.screen()) return s;
  return QGuiApplication::primaryScreen();
}

// Runs an action once, when its window is first exposed: a window manager
// has put its frame round the window by then.
class FirstExposure final : public QObject {
 public:
  // The native window is the parent, so a filter whose window is never exposed is freed along with
  // it.
  FirstExposure(QWindow& window, std::function<void()> action) : QObject(&window), action_(std::move(action)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      // The filter comes off before the action, whose resize can bring further expose events.
      // Deletion is deferred because this object, and the action it holds, are still in use.
      watched->removeEventFilter(this);
      deleteLater();
      action_();
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

QSize SizeWithinScreen(const QWidget& window, QSize wanted) {
  const QScreen* s = ScreenOf(window);
  if (!s) return wanted;
  // With a frame width of 4 and a title height of 24, a 1920x1040 work area leaves at most
  // 1912x1008.
  const int border = 2 * window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return wanted.boundedTo(s->availableGeometry().size() - QSize(border, border + title));
}

void KeepFrameOnScreen(QWidget& window) {
  const QScreen* s = ScreenOf(window);
  if (!s) return;
  const QRect desk = s->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (desk.contains(frame)) return;
  // The title bar and the borders come on the screen with the window.
  const QSize borders = frame.size() - window.size();
  // KeptInside gets the frame relative to the work area's corner: on a screen starting at x =
  // 1920, a frame at 2000 is passed as 80 and shifted back afterwards.
  const QRect kept =
      controls::KeptInside(frame.translated(-desk.topLeft()), desk.size(), true).translated(desk.topLeft());
  // resize() takes the size without the frame, but move() takes the frame's corner, so the borders
  // come off the size only.
  window.resize(kept.size() - borders);
  window.move(kept.topLeft());
}

void KeepFrameOnScreenWhenFramed(QWidget& window) {
  KeepFrameOnScreen(window);
  if (QWindow* shown = window.windowHandle(); shown && !shown->isExposed()) {
    // The widget may be gone by the time of the exposure; the guarded pointer is then null and
    // nothing is done.
    QPointer<QWidget> guarded(&window);
    new FirstExposure(*shown, [guarded] {
      if (guarded) KeepFrameOnScreen(*guarded);
    });
  }
}

}  // namespace veldrano::ui
