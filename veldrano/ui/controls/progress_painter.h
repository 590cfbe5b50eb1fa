#pragma once
// Drawing of the progress bar into its back buffer: the ten styles chosen by
// Scrolling and the centred caption.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "veldrano/ui/controls/pixel_draw.h"
#include "veldrano/ui/controls/ole_color.h"
#include "veldrano/ui/controls/progress_math.h"

namespace veldrano::controls {

// What the bar shows.
struct ProgressLook {
  OleColor color = 0;  // plain RGB
  int percent = 0;
  int orientation = 0;
  int scrolling = 0;
  int brushStyle = 0;
  QPixmap image;
  bool showText = false;
  QFont font;
};

// One solid line in the translated colour; the end point is not drawn.
void DrawLine(QPainter& dc, int x1, int y1, int x2, int y2, OleColor color);
// A gradient drawn line by line over span + 1 lines (span = a when horizontal,
// else b); both colours are replaced by their translated values.
void DrawGradient(QPainter& dc, OleColor& from, OleColor& to, int x, int y, int a, int b,
                  bool horizontal);

class ProgressPainter {
 public:
  // Draws the whole bar of `look` on the width x height area of `surface`.
  void Paint(QImage& surface, int width, int height, const ProgressLook& look);
  // A new surface starts with an opaque text background again.
  void NewSurface() { transparentText_ = false; }

  const Rect& TextRect() const { return TextRect_; }
  const Rect& BarRect() const { return BarRect_; }

 private:
  void DrawFlatStyle(QPainter& dc);
  void DrawEtchedStyle(QPainter& dc);
  void DrawShadedStyle(QPainter& dc);
  void DrawDarkStyle(QPainter& dc);
  void DrawHatchedStyle(QPainter& dc);
  void DrawPictureStyle(QPainter& dc);
  void DrawGlossyStyle(QPainter& dc);
  void LayoutBlocks();
  void DrawBlockBar(QPainter& dc);
  void DrawBlockGaps(QPainter& dc);
  void DrawRoundedFrame(QPainter& dc);
  void DrawCaption(QPainter& dc, const QImage& surface);
  void CenterCaption(const QString& text, const QFontMetrics& metrics);
  void DrawCaptionOverlay(QPainter& dc, const QString& text);
  void DrawText(QPainter& dc, const QString& text, OleColor color);

  const ProgressLook* look_ = nullptr;
  int W = 0;
  int H = 0;
  Rect ClientRect_;
  Rect BarRect_;
  Rect GapRect_;
  Rect TextRect_;
  int BlockWidth_ = 0;
  int BlockGap_ = 0;
  double FillFraction_ = 0;
  bool transparentText_ = false;
};

}  // namespace veldrano::controls
