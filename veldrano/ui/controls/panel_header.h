#pragma once
// The header strip of a collapsible panel: shows the drawing that header
// painting made and hands its mouse to the panel.
#include <QWidget>

namespace veldrano::controls {

class PanelFrame;

class PanelHeader : public QWidget {
  Q_OBJECT
 public:
  explicit PanelHeader(PanelFrame* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PanelFrame* owner_;
};

}  // namespace veldrano::controls
