#pragma once
// A picture that acts as a button: pressed, released and clicked.
#include <QLabel>

namespace veldrano::ui {

class ClickImage : public QLabel {
  Q_OBJECT
 public:
  explicit ClickImage(QWidget* parent = nullptr) : QLabel(parent) {}

 signals:
  void Pressed();
  void Released();
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace veldrano::ui
