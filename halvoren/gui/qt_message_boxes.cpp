#include "qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace halvoren::gui {
namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const char* caption, const std::string& text) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QMessageBox box(icon, QString::fromLatin1(caption), QString::fromLatin1(text.c_str()), QMessageBox::Ok,
                  owner && owner->isVisible() ? owner : nullptr);
  box.exec();
}

}  // namespace

void QtMessageBoxes::ShowErrorBox(const std::string& text) {
  ShowBox(owner_, QMessageBox::Critical, "Error", text);
}

void QtMessageBoxes::ShowWarningBox(const std::string& text) {
  ShowBox(owner_, QMessageBox::Warning, "Warning", text);
}

}  // namespace halvoren::gui
