/*
 * Keeps a percentage and a colour, and repaints the bar from them after either is set.
 */
#include "bar_gauge.h"

#include <algorithm>

#include <QPainter>

namespace halvoren::gui {

BarGauge::BarGauge(QWidget* parent) : QWidget(parent) {}

void BarGauge::SetProgress(int percent) {
  progress_ = std::clamp(percent, 0, 100);
  update();
}

void BarGauge::SetForeColor(const QColor& color) {
  foreColor_ = color;
  update();
}

void BarGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // Multiplying before dividing keeps the fraction: 200 pixels at 37 give 7400 / 100 = 74.
  p.fillRect(QRect(0, 0, width() * progress_ / 100, height()), foreColor_);
}

}  // namespace halvoren::gui
