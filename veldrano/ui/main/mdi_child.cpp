#include "veldrano/ui/main/mdi_child.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace veldrano::ui {

QMdiSubWindow* AddFixedChild(QMdiArea& area, QWidget* body, const QString& title) {
  auto* sub = new QMdiSubWindow;
  sub->setWidget(body);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  sub->setWindowTitle(title);
  area.addSubWindow(sub);
  sub->setFixedSize(sub->sizeHint());
  return sub;
}

}  // namespace veldrano::ui
