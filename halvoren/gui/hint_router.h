#pragma once
// Shows the hint of the control under the mouse in a status label, in place
// of tool tips. A control's hint is its "hint" property; a control without
// one shows the hint of its nearest parent that has one.
#include <QLabel>
#include <QObject>

namespace halvoren::gui {

class HintRouter : public QObject {
 public:
  // Watches `root` and every widget below it.
  HintRouter(QWidget* root, QLabel* panel);

  static void SetHint(QWidget* widget, const char* hint);
  static QString HintOf(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* panel_;
};

}  // namespace halvoren::gui
