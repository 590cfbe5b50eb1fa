#include "qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace halvoren::gui {
namespace {

// The normal cursor first, then a modal box with one OK button.
void ShowBox(QMessageBox::Icon icon, const char* caption, const std::string& text) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QMessageBox box(icon, QString::fromLatin1(caption), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
  box.exec();
}

}  // namespace

void QtMessageBoxes::ShowErrorBox(const std::string& text) { ShowBox(QMessageBox::Critical, "Error", text); }

void QtMessageBoxes::ShowWarningBox(const std::string& text) { ShowBox(QMessageBox::Warning, "Warning", text); }

}  // namespace halvoren::gui
