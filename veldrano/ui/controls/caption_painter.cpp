/*
 * Turns a strip height and two colours into horizontal bands and paints them as a widget's
 * background. CaptionBands does the arithmetic without touching a widget, and cLogo::Draw renders
 * its bands into an image that becomes the widget's palette brush. The colour setters redraw once
 * a strip is set, but a resized strip keeps its old image until the next Draw.
 */
#include "veldrano/ui/controls/caption_painter.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {
constexpr int kMaxBands = 255;
}

std::vector<CaptionBand> CaptionBands(int height, Rgb start, Rgb end) {
  std::vector<CaptionBand> bands;
  // A strip without rows has nothing to paint and no height to divide by.
  if (height <= 0) return bands;
  const int h = height;
  // Up to 509 rows a band is one row high; 510 / 255 gives 2.
  const int band = std::max(1, h / kMaxBands);
  const double diff[3] = {static_cast<double>(end.red - start.red),
                          static_cast<double>(end.green - start.green),
                          static_cast<double>(end.blue - start.blue)};
  const int from[3] = {start.red, start.green, start.blue};
  int current[3] = {start.red, start.green, start.blue};
  int bottom = h;
  bands.reserve(static_cast<size_t>(h / band + 1));
  for (int i = h; i >= 0; i -= band) {
    const int top = bottom - band;
    bands.push_back({top, bottom, RgbColor(current[0], current[1], current[2])});
    bottom = top;
    // This sets the next band's colour from the current distance, so the first two bands both have
    // the start colour. With h 17 and red from 64 to 224 the third gets 64 + 160 / 17, rounded to
    // 73.
    for (int k = 0; k < 3; ++k)
      current[k] = static_cast<int>(RoundEven(from[k] + (h - i) * diff[k] / h));
  }
  return bands;
}

cLogo::cLogo() {
  SetStartColor(0);
  SetEndColor(kButtonFace);
}

void cLogo::SetStartColor(OleColor oColor) {
  if (oColor == StartColor_) return;
  StartColor_ = oColor;
  start_ = SplitColor(TranslateColor(oColor));
  if (DrawingObject_) Draw();
}

void cLogo::SetEndColor(OleColor oColor) {
  if (oColor == EndColor_) return;
  EndColor_ = oColor;
  end_ = SplitColor(TranslateColor(oColor));
  if (DrawingObject_) Draw();
}

void cLogo::Draw() {
  // The QPointer turns null when the widget is destroyed, so a strip that is gone ends the call.
  QWidget* box = DrawingObject_;
  if (!box) return;
  const int h = box->height();
  const int w = box->width();
  const std::vector<CaptionBand> bands = CaptionBands(h, start_, end_);
  if (bands.empty() || w <= 0) return;
  QImage image(w, h, QImage::Format_RGB32);
  {
    // The block ends the painter before the image becomes a pixmap.
    QPainter p(&image);
    for (const CaptionBand& b : bands) {
      const int top = std::max(0, b.top), bottom = std::min(h, b.bottom);
      if (bottom > top) p.fillRect(0, top, w, bottom - top, ToQColor(b.color));
    }
  }
  // The gradient becomes the strip's background, so it survives repaints
  // under the transparent caption label.
  QPalette palette = box->palette();
  palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(image)));
  box->setPalette(palette);
  box->setAutoFillBackground(true);
  box->update();
}

}  // namespace veldrano::controls
