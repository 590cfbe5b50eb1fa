#pragma once
// The program's own picture: a chip with its pins and the letter Z, used as
// the dialogs' logo and as the window icon.
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace halvoren::gui {

QPixmap LogoPixmap(int size);
QIcon ProgramIcon();

class LogoPicture : public QWidget {
 public:
  explicit LogoPicture(int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvoren::gui
