/*
 * Draws a progress bar into an off-screen image and copies that image onto the widget. The setters
 * change one shared set of looks; some then go through DrawProgressBar, which renders at once and
 * asks Qt for a repaint, while the others show at the next paint, since each paint event renders
 * again. Progress is held as a percentage, so a value is converted through the minimum and maximum
 * on its way in and out.
 */
#include "veldrano/ui/controls/xp_progress_bar.h"

#include <QPainter>

#include "veldrano/ui/controls/font_substitutes.h"

namespace veldrano::controls {

namespace {
// 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded up to 3780.
constexpr int kDotsPerMeter96Dpi = 3780;
}

XP_ProgressBar::XP_ProgressBar(QWidget* parent) : QWidget(parent) {
  look_.font = MakeFont("MS Sans Serif", 8.25);
  look_.color = TranslateColor(kHighlight);
  // Qt no longer erases the background before a paint, so paintEvent has to cover the whole
  // control itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  EnsureBackBuffer(width(), height());
  RenderBar();
}

void XP_ProgressBar::EnsureBackBuffer(int width, int height) {
  // The buffer grows with the control and never shrinks.
  if (width <= 0 || height <= 0) return;
  if (!backBuffer_.isNull() && width <= backBuffer_.width() && height <= backBuffer_.height()) return;
  // Each side takes the larger of the old and the wanted size: a 200 x 20 buffer asked for 100 x
  // 30 becomes 200 x 30. A new QImage has undefined pixels, hence the fill below.
  backBuffer_ = QImage(std::max(width, backBuffer_.width()), std::max(height, backBuffer_.height()),
                       QImage::Format_RGB32);
  backBuffer_.setDotsPerMeterX(kDotsPerMeter96Dpi);
  backBuffer_.setDotsPerMeterY(kDotsPerMeter96Dpi);
  backBuffer_.fill(Qt::white);
  painter_.NewSurface();
}

void XP_ProgressBar::RenderBar() {
  if (look_.percent > 100) look_.percent = 100;
  EnsureBackBuffer(width(), height());
  if (backBuffer_.isNull()) return;
  painter_.Paint(backBuffer_, width(), height(), look_);
}

void XP_ProgressBar::DrawProgressBar() {
  RenderBar();
  update();
}

void XP_ProgressBar::pDraw(QPainter& dc, int xSrc, int ySrc, int width, int height, int xDst,
                           int yDst) const {
  if (backBuffer_.isNull()) return;
  // The buffer can be larger than the control, so paintEvent passes the control's own size instead
  // of using this default.
  if (width < 1) width = backBuffer_.width();
  if (height < 1) height = backBuffer_.height();
  dc.drawImage(QPoint(xDst, yDst), backBuffer_, QRect(xSrc, ySrc, width, height));
}

void XP_ProgressBar::paintEvent(QPaintEvent*) {
  RenderBar();
  QPainter p(this);
  pDraw(p, 0, 0, width(), height(), 0, 0);
}

void XP_ProgressBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  EnsureBackBuffer(width(), height());
}

void XP_ProgressBar::SetBrushStyle(int32_t value) {
  look_.brushStyle = value;
  emit PropertyChanged("BrushStyle");
}

void XP_ProgressBar::SetColor(OleColor value) {
  look_.color = TranslateColor(value);
  DrawProgressBar();
}

void XP_ProgressBar::SetFont(const QFont& value) {
  look_.font = value;
  // Only the family is substituted; size and weight stay as the caller gave them.
  look_.font.setFamily(SubstituteFace(value.family()));
}

void XP_ProgressBar::SetImage(const QPixmap& value) {
  look_.image = value;
  emit PropertyChanged("Image");
  DrawProgressBar();
}

// The stored percentage is not recomputed, so the result of Value shifts with the range.
void XP_ProgressBar::SetMin(int32_t value) {
  Min_ = value;
  emit PropertyChanged("Min");
}

void XP_ProgressBar::SetMax(int32_t value) {
  Max_ = value;
  emit PropertyChanged("Max");
}

void XP_ProgressBar::SetOrientation(int32_t value) {
  look_.orientation = value;
  emit PropertyChanged("Orientation");
  DrawProgressBar();
}

void XP_ProgressBar::SetScrolling(int32_t value) {
  look_.scrolling = value;
  emit PropertyChanged("Scrolling");
  DrawProgressBar();
}

void XP_ProgressBar::SetShowText(bool value) {
  look_.showText = value;
  emit PropertyChanged("ShowText");
  DrawProgressBar();
}

int32_t XP_ProgressBar::Value() const { return ProgressValue(look_.percent, Min_, Max_); }

void XP_ProgressBar::SetValue(int32_t value) {
  // Converted with the range in force now, so Min and Max have to be set before the value.
  const auto percent = ProgressPercent(value, Min_, Max_);
  if (!percent) return;
  look_.percent = *percent;
  DrawProgressBar();
}

}  // namespace veldrano::controls
