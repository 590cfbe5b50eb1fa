#pragma once
// Helpers for the small MDI child windows of the main window.
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace veldrano::ui {

// Puts `body` into a fixed-size child window of `area` without system menu,
// minimise or maximise buttons; the window is deleted when it closes.
QMdiSubWindow* AddFixedChild(QMdiArea& area, QWidget* body, const QString& title);

}  // namespace veldrano::ui
