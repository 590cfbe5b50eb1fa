#pragma once
// cLogo: paints a vertical colour gradient into a window's caption strip,
// from StartColor at the bottom towards EndColor at the top. It draws no text.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "veldrano/ui/controls/ole_color.h"

namespace veldrano::controls {

// One band of the strip: rows top to bottom - 1 (rows outside the strip are clipped).
struct CaptionBand {
  int top;
  int bottom;
  OleColor color;
};

// The bands that Draw paints on a strip h pixels high, bottom band first.
// A strip without rows gets none.
std::vector<CaptionBand> CaptionBands(int height, Rgb start, Rgb end);

class cLogo {
 public:
  cLogo();

  QString Caption() const { return Caption_; }
  void SetCaption(const QString& sCaption) { Caption_ = sCaption; }
  // The strip to paint; painting happens at Draw or at the next colour change.
  void SetDrawingObject(QWidget* picThis) { DrawingObject_ = picThis; }
  OleColor StartColor() const { return StartColor_; }
  void SetStartColor(OleColor oColor);
  OleColor EndColor() const { return EndColor_; }
  void SetEndColor(OleColor oColor);
  // Paints the gradient as the strip's persistent background.
  void Draw();

 private:
  QString Caption_;
  QPointer<QWidget> DrawingObject_;
  OleColor StartColor_ = 0;
  OleColor EndColor_ = 0;
  Rgb start_;
  Rgb end_;
};

}  // namespace veldrano::controls
