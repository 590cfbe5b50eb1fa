#include "veldrano/ui/controls/progress_painter.h"

#include <QFontMetrics>
#include <array>

#include "veldrano/ui/controls/twips.h"

namespace veldrano::controls {

namespace {

QColor Q(OleColor color) { return ToQColor(color); }

void FillColor(QPainter& dc, const Rect& r, OleColor color) { FillRectColor(dc, r, Q(color)); }
// The frame colour is used as given (a plain RGB value in every caller).
void FrameColor(QPainter& dc, const Rect& r, OleColor color) { FrameRectColor(dc, r, Q(color & 0xFFFFFF)); }

int Round(double value) { return static_cast<int>(RoundEven(value)); }

// Hatch styles 0..5: horizontal, vertical, falling and rising diagonals, cross, diagonal cross.
Qt::BrushStyle HatchPattern(int style) {
  static constexpr std::array<Qt::BrushStyle, 6> kHatch{Qt::HorPattern,   Qt::VerPattern,
                                                        Qt::FDiagPattern, Qt::BDiagPattern,
                                                        Qt::CrossPattern, Qt::DiagCrossPattern};
  if (style < 0 || style >= static_cast<int>(kHatch.size())) return Qt::HorPattern;
  return kHatch[static_cast<size_t>(style)];
}

struct FramePixel {
  bool fromRight;   // x counted from W
  int x;
  bool fromBottom;  // y counted from H
  int y;
  OleColor color;
};

const std::array<FramePixel, 24> kCornerPixels{{
    {false, 0, false, 0, 0xFFFFFF}, {false, 0, false, 1, 0xA6ABAC},
    {false, 0, false, 2, 0x7D7E7F}, {false, 1, false, 0, 0xA7ABAC},
    {false, 1, false, 1, 0x777777}, {false, 2, false, 0, 0x7D7E7F},
    {false, 2, false, 2, 0xBEBEBE}, {false, 0, true, 1, 0xFFFFFF},
    {false, 1, true, 1, 0xA6ABAC},  {false, 2, true, 1, 0x7D7E7F},
    {false, 0, true, 3, 0x7D7E7F},  {false, 0, true, 2, 0xA7ABAC},
    {false, 1, true, 2, 0x777777},  {true, 1, false, 0, 0xFFFFFF},
    {true, 1, false, 1, 0xBEBEBE},  {true, 1, false, 2, 0x7D7E7F},
    {true, 2, false, 2, 0xBEBEBE},  {true, 2, false, 1, 0x686868},
    {true, 1, true, 1, 0xFFFFFF},   {true, 1, true, 2, 0xBEBEBE},
    {true, 1, true, 3, 0x7D7E7F},   {true, 2, true, 2, 0x777777},
    {true, 2, true, 1, 0xBEBEBE},   {true, 3, true, 1, 0x7D7E7F},
}};

}  // namespace

void DrawLine(QPainter& dc, int x1, int y1, int x2, int y2, OleColor color) {
  DrawLineTo(dc, x1, y1, x2, y2, Q(color));
}

void DrawGradient(QPainter& dc, OleColor& from, OleColor& to, int x, int y, int a, int b,
                  bool horizontal) {
  from = TranslateColor(from);
  to = TranslateColor(to);
  const Rgb f = SplitColor(from), t = SplitColor(to);
  const int span = horizontal ? a : b;
  // A span of 0 has no step: the one line takes the start colour.
  float stepR = 0, stepG = 0, stepB = 0;
  if (span != 0) {
    stepR = static_cast<float>(t.red - f.red) / static_cast<float>(span);
    stepG = static_cast<float>(t.green - f.green) / static_cast<float>(span);
    stepB = static_cast<float>(t.blue - f.blue) / static_cast<float>(span);
  }
  for (int i = 0; i <= span; ++i) {
    const auto at = [i](int base, float step) {
      return static_cast<int>(RoundEven(static_cast<float>(base) + step * static_cast<float>(i)));
    };
    const OleColor color = RgbColor(at(f.red, stepR), at(f.green, stepG), at(f.blue, stepB));
    if (horizontal) DrawLine(dc, x + i, y, x + i, b, color);
    else DrawLine(dc, x, y + i, a, y + i, color);
  }
}

void ProgressPainter::Paint(QImage& surface, int width, int height, const ProgressLook& look) {
  look_ = &look;
  W = width;
  H = height;
  QPainter dc(&surface);
  ClientRect_ = {0, 0, W, H};
  FillColor(dc, ClientRect_, look.scrolling == 6 ? 0 : 0xFFFFFF);
  switch (look.scrolling) {
    case 3: DrawFlatStyle(dc); break;
    case 4: DrawEtchedStyle(dc); break;
    case 5: DrawShadedStyle(dc); break;
    case 6: DrawDarkStyle(dc); break;
    case 7: DrawHatchedStyle(dc); break;
    case 8: DrawPictureStyle(dc); break;
    case 9: DrawGlossyStyle(dc); break;
    default:
      LayoutBlocks();
      DrawBlockBar(dc);
      if (look.scrolling == 0) DrawBlockGaps(dc);
      DrawRoundedFrame(dc);
      break;
  }
  DrawCaption(dc, surface);
  look_ = nullptr;
}

// ---- styles 3 to 9 ----

void ProgressPainter::DrawFlatStyle(QPainter& dc) {
  const OleColor C = look_->color;
  FrameColor(dc, ClientRect_, LightenColor(C, 100));
  BarRect_ = {1, 1, Round(look_->percent / 100.0 * W), H - 1};
  FillColor(dc, BarRect_, LightenColor(C, 180));
}

void ProgressPainter::DrawEtchedStyle(QPainter& dc) {
  const OleColor C = look_->color;
  DrawEdge(dc, ClientRect_, kEdgeEtched);
  OleColor from = LightenColor(C, 140), to = LightenColor(C, 200);
  DrawGradient(dc, from, to, 2, 2, Round(look_->percent / 100.0 * (W - 4)), H - 3, true);
}

void ProgressPainter::DrawShadedStyle(QPainter& dc) {
  const OleColor C = look_->color;
  FrameColor(dc, ClientRect_, LightenColor(C, 10));
  BarRect_.right = Round(look_->percent / 101.0 * W);
  OleColor from = C, to = LightenColor(C, 100);
  DrawGradient(dc, from, to, 2, 2, W - 2, H - 5, false);
  from = LightenColor(C, 250);
  to = C;
  DrawGradient(dc, from, to, 3, 3, BarRect_.right, H - 6, false);
  DrawLine(dc, BarRect_.right, 2, BarRect_.right, H - 2, LightenColor(C, 25));
}

void ProgressPainter::DrawDarkStyle(QPainter& dc) {
  const OleColor C = look_->color;
  FrameColor(dc, ClientRect_, BlendColors(C, 0, 200));
  OleColor from = 0, to = LightenColor(BlendColors(C, 0, 100), 10);
  DrawGradient(dc, from, to, 2, 2, Round(look_->percent / 100.0 * (W - 5)), H - 2, true);
}

void ProgressPainter::DrawHatchedStyle(QPainter& dc) {
  const OleColor C = look_->color;
  DrawEdge(dc, ClientRect_, kEdgeBump);
  BarRect_ = {2, 2, Round(look_->percent / 101.0 * W), H - 2};
  if (BarRect_.Empty()) return;
  const QRect area(BarRect_.left, BarRect_.top, BarRect_.Width(), BarRect_.Height());
  // The space between the lines shows the background colour while the
  // background mode is still opaque.
  if (!transparentText_) dc.fillRect(area, Q(LightenColor(C, 140)));
  dc.setBrushOrigin(0, 0);
  dc.fillRect(area, QBrush(Q(C), HatchPattern(static_cast<int16_t>(look_->brushStyle))));
}

void ProgressPainter::DrawPictureStyle(QPainter& dc) {
  DrawEdge(dc, ClientRect_, kSunkenOuter);
  if (look_->image.isNull()) return;
  BarRect_.right = Round(look_->percent / 101.0 * W);
  if (BarRect_.right <= 0 || H - 4 <= 0) return;
  dc.setBrushOrigin(0, 0);
  dc.fillRect(QRect(2, 2, BarRect_.right, H - 4), QBrush(look_->image));
}

void ProgressPainter::DrawGlossyStyle(QPainter& dc) {
  const OleColor C = look_->color;
  BarRect_.right = Round(look_->percent / 100.0 * (W - 4));
  const int m = Round((H - 3) / 2.0);
  OleColor from = 0xFFFFFF, to = 0xC0C0C0;
  DrawGradient(dc, from, to, 2, 2, W - 3, m, false);
  from = BlendColors(0xC0C0C0, 0, 255);
  to = 0xC0C0C0;
  DrawGradient(dc, from, to, 2, m, W - 3, m, false);
  from = LightenColor(C, 150);
  to = BlendColors(C, 0, 180);
  DrawGradient(dc, from, to, 2, 2, BarRect_.right, m, false);
  from = BlendColors(C, 0, 190);
  to = C;
  DrawGradient(dc, from, to, 2, m, BarRect_.right, m, false);
  ClientRect_.left += 3;
  DrawRoundedFrame(dc);
}

// ---- block styles ----

void ProgressPainter::LayoutBlocks() {
  const BlockLayout layout =
      controls::LayoutBlocks(look_->scrolling, look_->orientation, look_->percent, W, H);
  BlockWidth_ = layout.blockWidth;
  BlockGap_ = layout.blockGap;
  ClientRect_ = layout.clientRect;
  BarRect_ = layout.barRect;
  FillFraction_ = layout.fillFraction;
}

void ProgressPainter::DrawBlockBar(QPainter& dc) {
  const OleColor C = look_->color;
  OleColor from, to;
  if (look_->orientation == 0) {
    if (BarRect_.right <= 14) BarRect_.right = 12;
    const int e = BarRect_.right + 4 > W ? BarRect_.right - 4 : BarRect_.right;
    if (look_->scrolling == 2) {
      for (int i = 0; i < 3; ++i) {
        const int x = Round(BarRect_.right + (BlockGap_ + 10) * i - (100 - look_->percent) / 100.0 * 45);
        from = LightenColor(C, 220 - 40 * i);
        to = LightenColor(C, 200 - 40 * i);
        DrawGradient(dc, from, to, x, 3, 9, H - 2, true);
      }
      return;
    }
    from = LightenColor(C, 150);
    to = C;
    DrawGradient(dc, from, to, 4, 3, e, 6, false);
    FillColor(dc, {4, 8, e, H - 8}, C);
    from = C;
    to = LightenColor(C, 150);
    DrawGradient(dc, from, to, 4, H - 10, e, 6, false);
    return;
  }
  if (look_->scrolling == 2) {
    for (int i = 0; i < 3; ++i) {
      const int y = BarRect_.top + (BlockGap_ + 10) * i;
      from = LightenColor(C, 220 - 40 * i);
      to = LightenColor(C, 200 - 40 * i);
      DrawGradient(dc, from, to, W - 2, y, 2, 9, false);
    }
    return;
  }
  from = LightenColor(C, 150);
  to = C;
  DrawGradient(dc, from, to, 4, BarRect_.top, 4, H, true);
  FillColor(dc, {9, BarRect_.top, W - 8, H}, C);
  from = C;
  to = LightenColor(C, 150);
  DrawGradient(dc, from, to, W - 8, BarRect_.top, 4, H, true);
}

void ProgressPainter::DrawBlockGaps(QPainter& dc) {
  const int cell = BlockWidth_ + BlockGap_;
  GapRect_ = ClientRect_;
  if (look_->orientation == 0) {
    for (int x = BarRect_.left + BlockWidth_; x <= BarRect_.right; x += cell) {
      GapRect_.left = x + 1;
      GapRect_.right = x + 1 + BlockGap_;
      FillColor(dc, GapRect_, 0xFFFFFF);
    }
  } else {
    for (int y = BarRect_.bottom; y >= BarRect_.top + BlockWidth_; y -= cell) {
      GapRect_.top = y - 2;
      GapRect_.bottom = y - 2 + BlockGap_;
      FillColor(dc, GapRect_, 0xFFFFFF);
    }
  }
}

void ProgressPainter::DrawRoundedFrame(QPainter& dc) {
  ClientRect_.left = 0;
  DrawLine(dc, 2, 1, W - 2, 1, 0xBEBEBE);
  DrawLine(dc, 2, H - 2, W - 2, H - 2, 0xEFEFEF);
  DrawLine(dc, 1, 2, 1, H - 2, 0xBEBEBE);
  DrawLine(dc, 2, 2, 2, H - 2, 0xEFEFEF);
  DrawLine(dc, 2, 2, W - 2, 2, 0xEFEFEF);
  DrawLine(dc, W - 2, 2, W - 2, H - 2, 0xEFEFEF);
  FrameColor(dc, ClientRect_, TranslateColor(0x686868));
  for (const FramePixel& p : kCornerPixels) {
    SetPixelColor(dc, p.fromRight ? W - p.x : p.x, p.fromBottom ? H - p.y : p.y, Q(p.color));
  }
}

// ---- caption ----

void ProgressPainter::DrawText(QPainter& dc, const QString& text, OleColor color) {
  if (TextRect_.Empty()) return;
  dc.save();
  dc.setClipRect(QRect(TextRect_.left, TextRect_.top, TextRect_.Width(), TextRect_.Height()));
  dc.setPen(Q(color));
  dc.drawText(QRect(TextRect_.left, TextRect_.top, W + 1000, H + 1000),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  dc.restore();
}

void ProgressPainter::DrawCaption(QPainter& dc, const QImage& surface) {
  const bool twoTone = look_->scrolling == 6 || look_->scrolling == 9;
  const QString text = QString::fromStdString(ProgressCaption(look_->scrolling, look_->percent));
  if (!look_->showText) return;
  QFont font = look_->font;
  font.setStyleStrategy(QFont::NoAntialias);
  dc.setFont(font);
  transparentText_ = true;
  const QFontMetrics metrics(font, &surface);
  CenterCaption(text, metrics);
  const double x = look_->percent / 100.0 * W;
  if (!(twoTone && x > TextRect_.right))
    DrawText(dc, text, look_->scrolling == 6 ? 0xC0C0C0 : 0);
  if (twoTone) DrawCaptionOverlay(dc, text);
}

void ProgressPainter::CenterCaption(const QString& text, const QFontMetrics& metrics) {
  TextRect_.right = TextRect_.left + metrics.horizontalAdvance(text);
  TextRect_.bottom = TextRect_.top + metrics.height();
  const int left = Round(W / 2.0 - (TextRect_.right - TextRect_.left) / 2.0);
  const int top = Round(H / 2.0 - (TextRect_.bottom - TextRect_.top) / 2.0);
  TextRect_.left = left;
  TextRect_.top = top;
}

void ProgressPainter::DrawCaptionOverlay(QPainter& dc, const QString& text) {
  const double x = look_->percent / 100.0 * W;
  if (x < TextRect_.left) return;
  const OleColor color = look_->scrolling == 6 ? LightenColor(look_->color, 80) : 0xFFFFFF;
  TextRect_.left = Round(W / 2.0 - (TextRect_.right - TextRect_.left) / 2.0);
  TextRect_.right = Round(x);
  DrawText(dc, text, color);
}

}  // namespace veldrano::controls
