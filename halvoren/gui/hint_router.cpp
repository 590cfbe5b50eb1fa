/*
 * Feeds a status label from the mouse Enter and Leave events of a widget tree. The constructor
 * puts one event filter on the root and its descendants, and the filter looks up the hint by
 * climbing the parent chain no further than the window. Events are only observed, never swallowed.
 */
#include "hint_router.h"

#include <QEvent>
#include <QWidget>

namespace halvoren::gui {

HintRouter::HintRouter(QWidget* root, QLabel* panel) : QObject(root), panel_(panel) {
  root->installEventFilter(this);
  // Widgets created after this loop get no filter, so the controls must exist first.
  for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
}

void HintRouter::SetHint(QWidget* widget, const char* hint) { widget->setProperty("hint", QString::fromLatin1(hint)); }

QString HintRouter::HintOf(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QString hint = widget->property("hint").toString();
    if (!hint.isEmpty()) return hint;
    if (widget->isWindow()) break;
  }
  return {};
}

bool HintRouter::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (event->type() == QEvent::Enter) {
    panel_->setText(HintOf(widget));
  } else if (event->type() == QEvent::Leave) {
    // Leaving a control goes back to its parent; entering a sibling follows.
    panel_->setText(widget->isWindow() ? QString() : HintOf(widget->parentWidget()));
  }
  return false;
}

}  // namespace halvoren::gui
