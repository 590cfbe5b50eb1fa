#include <gtest/gtest.h>

#include "veldrano/ui/controls/progress_math.h"
#include "veldrano/ui/controls/test_app.h"
#include "veldrano/ui/controls/xp_progress_bar.h"

namespace veldrano::controls {
namespace {

struct PercentCase {
  int32_t min, max, value, percent;
};

TEST(ProgressPercent, MapsValuesAsTheBarDoes) {
  const PercentCase cases[] = {
      {0, 100, 45, 45}, {0, 200, 50, 25}, {0, 8, 1, 12}, {0, 8, 3, 38},
      {10, 100, 50, 60},  // Min is added to the percentage
      {0, 100, 150, 150},  // the paint cycle caps it at 100
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressPercent(c.value, c.min, c.max), c.percent) << c.min << " " << c.max << " " << c.value;
  }
  EXPECT_EQ(ProgressValue(60, 10, 100), 6);
  EXPECT_EQ(ProgressValue(45, 0, 100), 45);
}

TEST(ProgressPercent, UnmappableValuesGiveNothing) {
  EXPECT_FALSE(ProgressPercent(5, 0, 0));
  EXPECT_FALSE(ProgressPercent(0, 0, 0));
  EXPECT_FALSE(ProgressPercent(30'000'000, 0, 100));  // Value * 100 overflows
  EXPECT_FALSE(ProgressPercent(2'000'000, 2'147'000'000, 1));
}

TEST(ProgressCaption, PercentOrSearching) {
  EXPECT_EQ(ProgressCaption(9, 45), "45 %");
  EXPECT_EQ(ProgressCaption(0, 100), "100 %");
  EXPECT_EQ(ProgressCaption(2, 45), "Searching..");
}

TEST(ProgressColours, LightenAndBlend) {
  EXPECT_EQ(LightenColor(0x123456, 0), 0x123456u);
  EXPECT_EQ(LightenColor(0x123456, 255), 0xFFFFFFu);
  EXPECT_EQ(LightenColor(0x000080, 100), RgbColor(100 + 128 * 155 / 255, 100, 100));
  EXPECT_EQ(BlendColors(0x204080, 0, 255), 0x204080u);
  EXPECT_EQ(BlendColors(0x204080, 0xFFFFFF, 0), 0xFFFFFFu);
  EXPECT_EQ(BlendColors(0xC0C0C0, 0, 255), 0xC0C0C0u);
  EXPECT_EQ(BlendColors(0x0000FF, 0, 100), RgbColor(100, 0, 0));  // 255 * 100 / 255
}

TEST(LayoutBlocks, WholeCellsHorizontallyAndFromTheBottomVertically) {
  EXPECT_EQ(LayoutBlocks(0, 0, 0, 273, 17).barRect, (Rect{3, 0, 3, 17}));
  EXPECT_EQ(LayoutBlocks(0, 0, 50, 273, 17).barRect.right, 139);  // 141 less 138 mod 8
  EXPECT_EQ(LayoutBlocks(1, 0, 50, 273, 17).barRect.right, 141);
  EXPECT_EQ(LayoutBlocks(0, 0, 100, 273, 17).barRect.right, 275);  // passes the width from 98 %
  EXPECT_EQ(LayoutBlocks(1, 1, 50, 30, 40).barRect.top, 20);
  EXPECT_EQ(LayoutBlocks(0, 1, 50, 30, 40).barRect.top, 24);  // 20, moved down to whole cells
  EXPECT_EQ(LayoutBlocks(0, 1, 0, 30, 40).barRect.top, 40);
}

// The system's bar: 273 x 17 pixels, colour 5471099.
struct BarFixture : testing::AppFirst {
  BarFixture() {
    bar.resize(273, 17);
    bar.SetColor(C);
  }
  void Show(int scrolling, int value) {
    bar.SetScrolling(scrolling);
    bar.SetValue(value);
  }
  QColor At(int x, int y) const { return QColor(bar.BackBuffer().pixel(x, y)); }
  // Columns of row y that have colour c, from x0 to x1 inclusive.
  std::vector<int> ColumnsOf(OleColor c, int y, int x0, int x1) const {
    std::vector<int> out;
    for (int x = x0; x <= x1; ++x)
      if (At(x, y) == ToQColor(c)) out.push_back(x);
    return out;
  }
  static std::vector<int> Range(int a, int b) {
    std::vector<int> out;
    for (int x = a; x <= b; ++x) out.push_back(x);
    return out;
  }
  static constexpr OleColor C = 5471099;
  XP_ProgressBar bar;
};

TEST(ProgressStyles, BlockStylesFillWholeBlocks) {
  BarFixture f;
  // Row 7 is where the lower edge gradient starts in the plain colour.
  // Style 1 (continuous): at 0 % the minimum fill, columns 4 to 11.
  f.Show(1, 0);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 270), f.Range(4, 11));
  f.Show(1, 50);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 270), f.Range(4, 140));
  f.Show(1, 100);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 272), f.Range(4, 270));
  // Style 0: 6-pixel blocks between 2-pixel white gaps (10 and 11, 18 and 19, ...).
  const auto blocks = [](int last) {
    std::vector<int> out;
    for (int x = 4; x <= last; ++x)
      if ((x - 10) % 8 != 0 && (x - 11) % 8 != 0) out.push_back(x);
    return out;
  };
  f.Show(0, 0);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 270), f.Range(4, 9));
  EXPECT_EQ(f.At(10, 7), QColor(Qt::white));
  f.Show(0, 50);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 270), blocks(137));
  f.Show(0, 100);
  EXPECT_EQ(f.ColumnsOf(f.C, 7, 3, 272), blocks(270));
}

TEST(ProgressStyles, SearchingBlocksTrailTheFill) {
  BarFixture f;
  f.Show(2, 50);  // fill edge 141; blocks at 118, 130, 142
  EXPECT_EQ(f.At(118, 8), ToQColor(LightenColor(f.C, 220)));
  EXPECT_EQ(f.At(130, 8), ToQColor(LightenColor(f.C, 180)));
  EXPECT_EQ(f.At(142, 8), ToQColor(LightenColor(f.C, 140)));
  EXPECT_EQ(f.At(117, 8), QColor(Qt::white));
  EXPECT_EQ(f.At(152, 8), QColor(Qt::white));
}

TEST(ProgressStyles, VerticalBlocksFillFromTheBottom) {
  BarFixture f;
  f.bar.resize(30, 40);
  f.bar.SetOrientation(1);
  f.Show(1, 50);
  EXPECT_EQ(f.At(15, 19), QColor(Qt::white));
  EXPECT_EQ(f.At(15, 20), ToQColor(f.C));
  EXPECT_EQ(f.At(15, 36), ToQColor(f.C));
}

TEST(ProgressStyles, FlatAndShadedFillToTheirEdges) {
  BarFixture f;
  const OleColor flat = LightenColor(f.C, 180);
  f.Show(3, 0);
  EXPECT_TRUE(f.ColumnsOf(flat, 8, 0, 272).empty());
  f.Show(3, 50);
  EXPECT_EQ(f.ColumnsOf(flat, 8, 0, 272), f.Range(1, 135));
  f.Show(3, 100);  // covers the right side of its frame
  EXPECT_EQ(f.ColumnsOf(flat, 8, 0, 272), f.Range(1, 272));
  f.Show(5, 100);  // divides by 101: the fill's edge stands at 270
  EXPECT_EQ(f.At(270, 8), ToQColor(LightenColor(f.C, 25)));
  f.Show(5, 50);
  EXPECT_EQ(f.At(135, 8), ToQColor(LightenColor(f.C, 25)));
}

TEST(ProgressStyles, GlossyFillAndTrack) {
  BarFixture f;
  const QColor silver(0xC0, 0xC0, 0xC0);
  f.Show(9, 0);  // no fill: its columns are the frame's
  EXPECT_EQ(f.At(3, 12), silver);
  f.Show(9, 50);  // fill columns 2 to 133
  EXPECT_EQ(f.At(133, 14), ToQColor(f.C));
  EXPECT_EQ(f.At(134, 12), silver);
  f.Show(9, 100);
  EXPECT_EQ(f.At(268, 14), ToQColor(f.C));
  EXPECT_EQ(f.At(269, 12), silver);
}

// Styles 4, 6, 7 and 8: the last filled column at 0, 50 and 100 % and the
// colour there; the next column shows the ground (-1: nothing is filled).
struct FillEndCase {
  int style, percent, lastColumn;
};

TEST(ProgressStyles, FillEndsOfTheOtherStyles) {
  BarFixture f;
  QPixmap tile(8, 8);
  tile.fill(QColor(0x10, 0x20, 0x30));
  f.bar.SetImage(tile);
  f.bar.SetBrushStyle(0);
  const FillEndCase cases[] = {
      {4, 0, 2},  {4, 50, 136}, {4, 100, 271},  // etched: columns 2 to 2 + round(p * 2.69)
      {6, 0, 2},  {6, 50, 136}, {6, 100, 270},  // dark: columns 2 to 2 + round(p * 2.68)
      {7, 0, -1}, {7, 50, 134}, {7, 100, 269},  // hatched: columns 2 to round(p / 101 * 273) - 1
      {8, 0, -1}, {8, 50, 136}, {8, 100, 271},  // picture: round(p / 101 * 273) columns from 2
  };
  for (const auto& c : cases) {
    f.Show(c.style, c.percent);
    const QColor ground = c.style == 6 ? QColor(Qt::black) : QColor(Qt::white);
    QColor fill;
    switch (c.style) {
      case 4: fill = ToQColor(c.percent == 0 ? LightenColor(f.C, 140) : LightenColor(f.C, 200)); break;
      case 6: fill = c.percent == 0 ? QColor(Qt::black) : ToQColor(LightenColor(BlendColors(f.C, 0, 100), 10)); break;
      case 7: fill = ToQColor(LightenColor(f.C, 140)); break;
      default: fill = QColor(0x10, 0x20, 0x30); break;
    }
    if (c.lastColumn < 0) {
      EXPECT_EQ(f.At(3, 8), ground) << c.style << " at " << c.percent;
      continue;
    }
    // The hatch puts lines into its fill: look for the tint on the row.
    const int y = c.style == 7 ? 3 : 8;
    if (c.style == 7) {
      const QColor line = ToQColor(f.C);
      EXPECT_TRUE(f.At(c.lastColumn, y) == fill || f.At(c.lastColumn, y) == line) << c.percent;
    } else {
      EXPECT_EQ(f.At(c.lastColumn, y), fill) << c.style << " at " << c.percent;
    }
    if (c.lastColumn + 1 < 271) {
      EXPECT_EQ(f.At(c.lastColumn + 1, y), ground) << c.style << " at " << c.percent;
    }
  }
}

TEST(ProgressStyles, DarkStyleOnBlackAndOtherValuesDrawAsStyleOne) {
  BarFixture f;
  f.Show(6, 0);
  EXPECT_EQ(f.At(100, 8), QColor(Qt::black));
  f.Show(1, 50);
  const QImage one = f.bar.BackBuffer().copy();
  f.Show(10, 50);
  EXPECT_EQ(f.bar.BackBuffer(), one);
  f.Show(-1, 50);
  EXPECT_EQ(f.bar.BackBuffer(), one);
}

TEST(ProgressBar, ValueAboveMaxIsStoredAs100AndMaxZeroChangesNothing) {
  BarFixture f;
  f.Show(9, 150);
  EXPECT_EQ(f.bar.Percent(), 100);
  EXPECT_EQ(f.bar.Value(), 100);
  f.bar.SetValue(45);
  f.bar.SetMax(0);
  f.bar.SetValue(5);
  EXPECT_EQ(f.bar.Percent(), 45);
}

TEST(ProgressBar, TwoToneCaptionTurnsWhiteOverTheFill) {
  BarFixture f;
  f.bar.SetColor(0x00FF00);  // a fill without black in it
  f.bar.SetShowText(true);
  const auto blackInCaption = [&] {
    int count = 0;
    for (int y = 2; y < 15; ++y)
      for (int x = 100; x < 175; ++x) count += f.At(x, y) == QColor(Qt::black);
    return count;
  };
  f.Show(9, 0);
  f.bar.DrawProgressBar();  // the caption is centred from its second drawing on
  EXPECT_GT(blackInCaption(), 0);
  f.Show(9, 100);
  EXPECT_EQ(blackInCaption(), 0);
  f.bar.SetShowText(false);
  f.Show(9, 0);
  EXPECT_EQ(blackInCaption(), 0);
}

}  // namespace
}  // namespace veldrano::controls
