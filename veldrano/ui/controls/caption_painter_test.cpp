/*
 * Checks the gradient at two levels: the band list with its exact colours, and the pixels a real
 * widget shows after Draw. The pixel checks use the same 17-pixel strip and colours as the band
 * test, so their expected values agree. The widget tests call testing::App() before creating a
 * QWidget, since Qt needs an application object first.
 */
#include "veldrano/ui/controls/caption_painter.h"

#include <gtest/gtest.h>

#include "veldrano/ui/controls/test_app.h"

namespace veldrano::controls {
namespace {

const Rgb kStart{64, 64, 0};      // 16448
const Rgb kEnd{224, 224, 224};    // 14737632

TEST(CaptionBands, SeventeenPixelStripOfTheToolWindows) {
  const auto bands = CaptionBands(17, kStart, kEnd);
  ASSERT_EQ(bands.size(), 18u);
  // Finds a band by its top row, which works for every row because the bands are one pixel high
  // here. The fallback equals none of the expected colours.
  const auto rowColour = [&](int row) {
    for (const auto& b : bands)
      if (b.top == row) return b.color;
    return OleColor{0xFFFFFFFF};
  };
  EXPECT_EQ(rowColour(16), RgbColor(64, 64, 0));
  EXPECT_EQ(rowColour(15), RgbColor(64, 64, 0));
  EXPECT_EQ(rowColour(14), RgbColor(73, 73, 13));
  EXPECT_EQ(rowColour(8), RgbColor(130, 130, 92));
  EXPECT_EQ(rowColour(0), RgbColor(205, 205, 198));
  EXPECT_EQ(bands.back().top, -1);  // outside the strip, clipped
  EXPECT_EQ(bands.back().color, RgbColor(215, 215, 211));
}

TEST(CaptionBands, BandHeightAndDegenerateStrips) {
  // 509 / 255 is 1 and 510 / 255 is 2, so these heights lie on either side of the step.
  EXPECT_EQ(CaptionBands(509, kStart, kEnd).front().bottom - CaptionBands(509, kStart, kEnd).front().top, 1);
  const auto tall = CaptionBands(510, kStart, kEnd);
  EXPECT_EQ(tall.front().bottom - tall.front().top, 2);
  EXPECT_TRUE(CaptionBands(0, kStart, kEnd).empty());
  EXPECT_TRUE(CaptionBands(-3, kStart, kEnd).empty());
  for (const auto& b : CaptionBands(5, kStart, kStart)) EXPECT_EQ(b.color, RgbColor(64, 64, 0));
}

TEST(cLogo, PaintsTheStripAsTheWindowsCallIt) {
  testing::App();
  QWidget strip;
  strip.resize(120, 17);
  cLogo logo;
  logo.SetStartColor(16448);
  logo.SetEndColor(14737632);
  EXPECT_FALSE(strip.autoFillBackground());  // no strip set yet: nothing painted
  logo.SetDrawingObject(&strip);
  logo.SetCaption("");
  logo.Draw();
  const QImage shot = strip.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(50, 16)), QColor(64, 64, 0));
  EXPECT_EQ(QColor(shot.pixel(50, 0)), QColor(205, 205, 198));
  EXPECT_EQ(QColor(shot.pixel(119, 14)), QColor(73, 73, 13));
}

TEST(cLogo, ZeroHeightStripAndMissingStripPaintNothing) {
  testing::App();
  cLogo logo;
  // Must return quietly, as there is no widget to measure.
  logo.Draw();  // no strip set
  QWidget strip;
  strip.resize(120, 0);
  logo.SetDrawingObject(&strip);
  logo.Draw();
  EXPECT_FALSE(strip.autoFillBackground());
}

}  // namespace
}  // namespace veldrano::controls
