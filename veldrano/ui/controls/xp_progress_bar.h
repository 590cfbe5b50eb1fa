#pragma once
// XP_ProgressBar: the owner-drawn progress bar. It keeps a percentage, draws
// the bar in one of ten styles (Scrolling) with an optional centred caption
// into an off-screen image, and copies that onto the control in one step.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/progress_painter.h"

namespace veldrano::controls {

class XP_ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit XP_ProgressBar(QWidget* parent = nullptr);

  // The paint cycle: draws the bar into the back buffer and shows it.
  void DrawProgressBar();
  // Copies width x height pixels of the back buffer from (xSrc, ySrc) to
  // (xDst, yDst) of `dc`; a width or height below 1 takes the buffer's.
  void pDraw(QPainter& dc, int xSrc, int ySrc, int width, int height, int xDst, int yDst) const;

  void SetBrushStyle(int32_t value);
  OleColor Color() const { return look_.color; }
  void SetColor(OleColor value);
  QFont Font() const { return look_.font; }
  void SetFont(const QFont& value);
  QPixmap Image() const { return look_.image; }
  void SetImage(const QPixmap& value);
  int32_t Min() const { return Min_; }
  void SetMin(int32_t value);
  int32_t Max() const { return Max_; }
  void SetMax(int32_t value);
  int32_t Orientation() const { return look_.orientation; }
  void SetOrientation(int32_t value);
  int32_t Scrolling() const { return look_.scrolling; }
  void SetScrolling(int32_t value);
  bool ShowText() const { return look_.showText; }
  void SetShowText(bool value);
  int32_t Value() const;
  // A value that cannot be mapped (Max 0, 32-bit overflow) leaves the percentage as it was.
  void SetValue(int32_t value);

  int32_t Percent() const { return look_.percent; }
  // The back buffer as the last paint cycle left it (at least the control's size).
  const QImage& BackBuffer() const { return backBuffer_; }
  const ProgressPainter& Painter() const { return painter_; }

 signals:
  void PropertyChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void EnsureBackBuffer(int width, int height);
  void RenderBar();

  ProgressLook look_;
  int32_t Min_ = 0;
  int32_t Max_ = 100;
  QImage backBuffer_;
  ProgressPainter painter_;
};

}  // namespace veldrano::controls
