#include "veldrano/ui/editors/color_picker.h"

#include <QColorDialog>
#include <QPainter>

namespace veldrano::editors {

namespace {

QColor ToColor(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t FromColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

}  // namespace

ColorPicker::ColorPicker(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, &ColorPicker::AskForColor);
}

void ColorPicker::SetValue(int32_t value) {
  value_ = value;
  update();
}

void ColorPicker::Choose(int32_t value) {
  SetValue(value);
  emit ColorChosen(value);
}

void ColorPicker::AskForColor() {
  const QColor chosen = QColorDialog::getColor(ToColor(value_), this);
  if (chosen.isValid()) Choose(FromColor(chosen));
}

void ColorPicker::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect swatch = rect().adjusted(5, 5, -5, -5);
  painter.fillRect(swatch, ToColor(value_));
  painter.setPen(Qt::black);
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace veldrano::editors
