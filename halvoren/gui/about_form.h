/*
 * Declares a dialog whose labels and button are child widgets, owned and deleted by Qt.
 */
#pragma once
// The About box.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace halvoren::gui {

class TFormAbout : public QDialog {
 public:
  explicit TFormAbout(QWidget* parent = nullptr);

  QLabel* ProductName;
  QLabel* Version;
  QPushButton* OKButton;
};

}  // namespace halvoren::gui
