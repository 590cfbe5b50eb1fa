#pragma once
// A picture that acts as a button: pressed, released and clicked (a release
// over the picture after a press on it).
#include <QLabel>

namespace veldrano::editors {

class ImageButton : public QLabel {
  Q_OBJECT
 public:
  explicit ImageButton(QWidget* parent = nullptr);

 signals:
  void Pressed();
  void Released();
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool down_ = false;
};

}  // namespace veldrano::editors
