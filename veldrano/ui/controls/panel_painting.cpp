// Drawing of the collapsible panels: the body with its border and the header
// strip with its gradient, picture, caption and button glyphs.
#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "veldrano/ui/controls/pixel_draw.h"
#include "veldrano/ui/controls/gradient.h"
#include "veldrano/ui/controls/panel_frame.h"
#include "veldrano/ui/controls/panel_header.h"
#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {

constexpr int kDotsPerMeter96Dpi = 3780;

// A glyph segment in header twips, relative to the strip's right edge (dx is
// subtracted from W) and to its top.
struct Segment {
  int x1, y1, x2, y2;
};

const std::array<Segment, 6> kPinnedPin{{
    {390, 75, 330, 75}, {390, 75, 390, 150}, {345, 75, 345, 150},
    {330, 75, 330, 150}, {415, 150, 280, 150}, {360, 150, 360, 210},
}};
const std::array<Segment, 6> kUnpinnedPin{{
    {435, 135, 390, 135}, {390, 90, 390, 195}, {390, 105, 315, 105},
    {390, 155, 315, 155}, {390, 170, 315, 170}, {315, 105, 315, 180},
}};
// The pin in its right position stands 180 twips further right.
constexpr int kPinRightShift = 180;
// xFrameMod's unpinned head in the left position ends at W - 350.
constexpr int kFrameModShortHead = 350;

// Rows of the two chevrons (first chevron; the second is 60 twips lower).
struct ChevronRow {
  int y;
  std::array<int, 4> up;    // expanded: pairs of x offsets, 0 0 for none
  std::array<int, 4> down;  // collapsed
};
const std::array<ChevronRow, 4> kChevron{{
    {75, {195, 180, 0, 0}, {240, 210, 165, 135}},
    {90, {210, 165, 0, 0}, {225, 195, 180, 150}},
    {105, {225, 195, 180, 150}, {210, 165, 0, 0}},
    {120, {240, 210, 165, 135}, {195, 180, 0, 0}},
}};
constexpr int kSecondChevron = 60;

void TwipLine(QPainter& p, double x1, double y1, double x2, double y2, const QColor& c) {
  DrawLineTo(p, TwipsToPixels(x1), TwipsToPixels(y1), TwipsToPixels(x2), TwipsToPixels(y2), c);
}

}  // namespace

void PanelFrame::BodyPainting() {
  HeaderValid_ = false;
  update();
  HeaderPainting();
}

void PanelFrame::HeaderPainting() {
  RenderHeader();
  if (header_) header_->update();
}

void PanelFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (EnableGradient_ && !BodyGradientValid_) {
    BodyGradientValid_ = true;
    bodyGradient_ = CreateGradientPicture(width(), height(), GradientTop_, GradientBottom_);
  }
  if (!bodyGradient_.isNull()) p.drawImage(0, 0, bodyGradient_);
  else p.fillRect(rect(), ToQColor(backColor_));
  const QColor border = ToQColor(BorderColor_);
  const int w = width(), h = height();
  FillRectColor(p, {0, 0, w, 1}, border);
  FillRectColor(p, {0, h - 1, w, h}, border);
  FillRectColor(p, {0, 0, 1, h}, border);
  FillRectColor(p, {w - 1, 0, w, h}, border);
  HeaderValid_ = false;
  RenderHeader();
}

void PanelFrame::RenderHeader() {
  if (HeaderValid_ || !header_) return;
  const int wpx = header_->width(), hpx = header_->height();
  headerImage_ = CreateGradientPicture(wpx, hpx, HeaderGradientTop_ & 0xFFFFFF,
                                       HeaderGradientBottom_ & 0xFFFFFF);
  if (headerImage_.isNull()) {
    HeaderValid_ = true;
    return;
  }
  headerImage_.setDotsPerMeterX(kDotsPerMeter96Dpi);
  headerImage_.setDotsPerMeterY(kDotsPerMeter96Dpi);
  const double W = PixelsToTwips(wpx), H = PixelsToTwips(hpx);
  QPainter p(&headerImage_);

  headerFont_.setBold(FontBold_);
  headerFont_.setItalic(FontItalic_);
  if (FontSize_ != 0) headerFont_.setPointSizeF(FontSize_);
  else FontSize_ = 8;
  headerFont_.setStrikeOut(FontStrikethru_);
  headerFont_.setUnderline(FontUnderline_);
  p.setFont(headerFont_);

  double x = 75;
  if (DisplayPicture_) {
    x = PixelsToTwips(picture_.width()) + 75;
    if (!picture_.isNull()) p.drawPixmap(TwipsToPixels(15), TwipsToPixels(15), picture_);
  }
  const QFontMetricsF metrics(headerFont_, &headerImage_);
  const double y = (H - PixelsToTwips(metrics.height())) / 2;
  p.setPen(ToQColor(textColor_));
  p.drawText(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel + metrics.ascent()), Caption_);

  if (ButtonPin_) {
    const QColor color = ToQColor(HotPin_ ? CurrentButtonColor_ : ButtonColor_);
    const int shift = Button_ ? 0 : kPinRightShift;
    const auto& segments = FramePinned_ ? kPinnedPin : kUnpinnedPin;
    for (size_t i = 0; i < segments.size(); ++i) {
      Segment s = segments[i];
      // The four head segments of the unpinned pin are 2..5.
      if (!FramePinned_ && kind_ == PanelKind::FrameMod && Button_ && i >= 2) {
        if (s.x1 == 315) s.x1 = kFrameModShortHead;
        if (s.x2 == 315) s.x2 = kFrameModShortHead;
      }
      TwipLine(p, W - s.x1 + shift, s.y1, W - s.x2 + shift, s.y2, color);
    }
  }
  if (Button_) {
    const QColor color = ToQColor(HotExpand_ ? CurrentButtonColor_ : ButtonColor_);
    const bool expanded = heightTwips_ == FullHeight_;
    for (const ChevronRow& row : kChevron) {
      const auto& xs = expanded ? row.up : row.down;
      for (int chevron = 0; chevron < 2; ++chevron) {
        const int yy = row.y + chevron * kSecondChevron;
        for (size_t k = 0; k < xs.size(); k += 2) {
          if (xs[k] == 0) continue;
          TwipLine(p, W - xs[k], yy, W - xs[k + 1], yy, color);
        }
      }
    }
  }
  TwipLine(p, 0, H - 30, W, H - 30, ToQColor(backColor_));
  header_->raise();
  HeaderValid_ = true;
}

void PanelHeader::paintEvent(QPaintEvent*) {
  owner_->RenderHeader();
  QPainter p(this);
  p.drawImage(0, 0, owner_->HeaderImage());
}

}  // namespace veldrano::controls
