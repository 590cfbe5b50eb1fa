/*
 * Checks the row colours against worked values, the picture against the row list, and the panel
 * colour schemes against fixed entries.
 */
#include "veldrano/ui/controls/gradient.h"

#include <gtest/gtest.h>

#include "veldrano/ui/controls/panel_palette.h"

namespace veldrano::controls {
namespace {

TEST(GradientRows, FirstMiddleAndLastRowOfTheHeaderExample) {
  const auto rows = GradientRows(20, 0xF8F8F8, 0xC0C0C0);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], 0xF8F8F8u);
  // Row 10 of 20 has f = 9 / 19, so each channel is (248 - 192) * 9 / 19 + 192 = 218.53.
  EXPECT_EQ(rows[10], 0xDBDBDBu);  // 218.53 rounds to 0xDB
  EXPECT_EQ(rows[19], 0xC0C0C0u);
}

TEST(GradientRows, TiesRoundToEven) {
  // The middle of three rows has f = 0.5: a channel of 1 gives 0.5, which rounds to 0, and a
  // channel of 3 gives 1.5, which rounds to 2.
  EXPECT_EQ(GradientRows(3, 0x010101, 0), (std::vector<OleColor>{0x010101, 0, 0}));
  EXPECT_EQ(GradientRows(3, 0x030303, 0), (std::vector<OleColor>{0x030303, 0x020202, 0}));
}

TEST(GradientRows, SystemColourIsTakenAsItsLowBytes) {
  EXPECT_EQ(GradientRows(2, kButtonFace, 0)[0], 0x00000Fu);
}

TEST(GradientRows, DegenerateSizesDoNotDivideByZero) {
  EXPECT_EQ(GradientRows(1, 0x123456, 0xFFFFFF), (std::vector<OleColor>{0x123456}));
  EXPECT_TRUE(GradientRows(0, 0x123456, 0xFFFFFF).empty());
  EXPECT_TRUE(CreateGradientPicture(0, 5, 0, 0).isNull());
  EXPECT_TRUE(CreateGradientPicture(5, 0, 0, 0).isNull());
}

TEST(GradientPicture, EveryPixelOfARowHasTheRowColour) {
  const QImage image = CreateGradientPicture(7, 20, 0xF8E9DE, 0xC06E40);
  ASSERT_EQ(image.size(), QSize(7, 20));
  const auto rows = GradientRows(20, 0xF8E9DE, 0xC06E40);
  for (int y : {0, 9, 19}) {
    // Columns 0 and 6 are the two ends of a line, so a fill that stops short would show.
    for (int x : {0, 6}) EXPECT_EQ(FromPixel(image.pixel(x, y)) & 0xFFFFFF, rows[y]) << x << "," << y;
  }
  // red 0xDE, green 0xE9, blue 0xF8 on top
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0xDE, 0xE9, 0xF8));
}

TEST(PanelSchemes, RowsDifferencesAndDisabledPalette) {
  EXPECT_EQ(SchemeColors(PanelKind::Frame, 0, true)->HeaderGradientBottom, 0xCFCFCFu);
  EXPECT_EQ(SchemeColors(PanelKind::FrameMod, 0, true)->HeaderGradientBottom, 0xC0C0C0u);
  EXPECT_EQ(SchemeColors(PanelKind::Frame, 4, true)->HeaderGradientBottom, 0x004040u);
  EXPECT_EQ(SchemeColors(PanelKind::FrameMod, 6, true)->HeaderGradientTop, 0x808080u);
  EXPECT_FALSE(SchemeColors(PanelKind::Frame, 5, true));
  EXPECT_FALSE(SchemeColors(PanelKind::FrameMod, 7, true));
  EXPECT_FALSE(SchemeColors(PanelKind::Frame, -1, true));
  // With the last argument false the scheme number does not matter: even -1, which gives no
  // colours when enabled, yields the disabled palette.
  for (int scheme : {-1, 2, 9}) {
    const auto disabled = SchemeColors(PanelKind::FrameMod, scheme, false);
    ASSERT_TRUE(disabled);
    EXPECT_EQ(disabled->ButtonColor, 0x759797u);
    EXPECT_EQ(disabled->BorderColor, 0x80A7BFu);
  }
}

}  // namespace
}  // namespace veldrano::controls
