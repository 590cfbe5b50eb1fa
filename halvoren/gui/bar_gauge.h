#pragma once
// A plain bar gauge 0..100: a coloured bar on a black ground, no border.
#include <QColor>
#include <QWidget>

namespace halvoren::gui {

class BarGauge : public QWidget {
 public:
  explicit BarGauge(QWidget* parent = nullptr);

  int Progress() const { return progress_; }
  void SetProgress(int percent);
  QColor ForeColor() const { return foreColor_; }
  void SetForeColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = 0;
  QColor foreColor_{0, 255, 0};
};

}  // namespace halvoren::gui
