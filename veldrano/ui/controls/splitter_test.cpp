/*
 * Checks the splitter twice: first its geometry as plain arithmetic, then cMDISplit on real
 * widgets driven by synthetic mouse events. The widget tests share a fixture with a 150-pixel
 * panel and a 250-pixel MDI area, and read the outcome from the widgets' widths. Expected widths
 * follow from the pointer's travel since the press, so where a press lands matters: one that
 * misses the strip at the panel's inner edge starts no drag.
 */
#include <QHBoxLayout>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "veldrano/ui/controls/mdi_split.h"
#include "veldrano/ui/controls/splitter_limits.h"
#include "veldrano/ui/controls/test_app.h"

namespace veldrano::controls {
namespace {

TEST(SplitterStrip, InnerEdgeAndHitCodeByAlignment) {
  const Rect client{0, 0, 150, 300};
  EXPECT_EQ(SplitterStrip(kAlignLeft, client, 4), (Rect{146, 0, 150, 300}));
  EXPECT_EQ(SplitterStrip(kAlignRight, client, 4), (Rect{0, 0, 4, 300}));
  EXPECT_EQ(SplitterStrip(kAlignTop, client, 4), (Rect{0, 296, 150, 300}));
  EXPECT_EQ(SplitterStrip(kAlignBottom, client, 4), (Rect{0, 0, 150, 4}));
  EXPECT_EQ(SplitterHitCode(kAlignLeft), 11);
  EXPECT_EQ(SplitterHitCode(kAlignTop), 15);
  EXPECT_EQ(SplitterHitCode(7), 0);
}

TEST(ClampSizing, KeepsTheMainWindowsLimits) {
  // In order: SplitSize, MinSize, MaxSize.
  const SplitLimits limits{4, 10, 150};
  const Rect panel{0, 0, 150, 300};
  const Rect mdi{0, 0, 250, 300};
  const auto width = [&](int proposed, Rect m) {
    return ClampSizing(kAlignLeft, {0, 0, proposed, 300}, panel, m, limits).Width();
  };
  EXPECT_EQ(width(5, mdi), 10);
  EXPECT_EQ(width(80, mdi), 80);
  EXPECT_EQ(width(400, mdi), 150);
  // An MDI area of 5 pixels may give 1 pixel, not 2.
  EXPECT_EQ(width(145, {0, 0, 5, 300}), 145);
  EXPECT_EQ(width(149, {0, 0, 5, 300}), 149);
  // MaxSize brings 152 down to 150. The area's 1 pixel is still below 4, which sets the right edge
  // to the panel's own 150, so both rules agree.
  EXPECT_EQ(width(152, {0, 0, 1, 300}), 150);
  // A right panel moves its left edge.
  EXPECT_EQ(ClampSizing(kAlignRight, {300, 0, 305, 50}, {250, 0, 305, 50}, std::nullopt, limits),
            (Rect{295, 0, 305, 50}));
  // Returned untouched although 3 is below MinSize, because an unknown alignment leaves before the
  // limits.
  EXPECT_EQ(ClampSizing(9, {0, 0, 3, 3}, panel, mdi, limits), (Rect{0, 0, 3, 3}));
}

TEST(TrackDragBar, HeldAtMinSizeWithoutMovingTheAnchor) {
  const SplitLimits limits{4, 10, 150};
  const Rect panel{100, 0, 250, 300};
  const Rect bar{246, 0, 250, 300};
  // The pointer goes 200 - 248 = -48 along x, and its 30 pixels along y are dropped. The panel
  // would be 202 - 100 = 102 wide, within the limits.
  auto t = TrackDragBar(kAlignLeft, bar, 248, 10, 200, 40, panel, Rect{0, 0, 500, 300}, limits);
  EXPECT_EQ(t.bar, (Rect{198, 0, 202, 300}));  // follows along x only
  EXPECT_FALSE(t.clamped);
  t = TrackDragBar(kAlignLeft, bar, 248, 10, 0, 10, panel, Rect{0, 0, 500, 300}, limits);
  // Unlimited, the bar's right side would be at 250 - 248 = 2, left of the panel itself. MinSize
  // puts it at 100 + 10 = 110 and the left side 4 before it.
  EXPECT_EQ(t.bar, (Rect{106, 0, 110, 300}));
  EXPECT_TRUE(t.clamped);
  // Leaving the MDI area fewer than 4 pixels keeps the bar where it was.
  t = TrackDragBar(kAlignLeft, bar, 248, 10, 249, 10, panel, Rect{0, 0, 2, 300}, limits);
  EXPECT_EQ(t.bar, bar);
  EXPECT_TRUE(t.clamped);
}

// The main window's arrangement: a left panel of 150 pixels beside the MDI area.
struct SplitFixture : testing::AppFirst {
  // The layout has no margins or spacing, so the two widths always add up to the window's 400.
  SplitFixture() {
    window.resize(400, 300);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel = new QWidget(&window);
    panel->setFixedWidth(150);
    mdi = new QMdiArea(&window);
    mdi->setFrameShape(QFrame::NoFrame);
    mdi->setMinimumWidth(1);  // the splitter, not the area's size hint, limits it
    layout->addWidget(panel);
    layout->addWidget(mdi);
    window.show();
    // Applies the layout at once, so the widths are in place before the first mouse event.
    layout->activate();
    split.SetMaxSize(150);
    split.SetMinSize(10);
    split.Attach(panel);
  }
  // The press is fixed at x = 148, inside the strip (146 to 149) only while the panel is 150 wide.
  // A left panel keeps its origin while it is resized, so toX means the same place throughout the
  // drag.
  void Drag(int toX) {
    testing::SendMouse(panel, QEvent::MouseButtonPress, {148, 50});
    testing::SendMouse(panel, QEvent::MouseMove, {toX, 50});
    testing::SendMouse(panel, QEvent::MouseButtonRelease, {toX, 50});
  }
  // Members are destroyed in reverse order, so the splitter goes before the window, which owns the
  // panel and the MDI area as its children.
  QWidget window;
  QWidget* panel;
  QMdiArea* mdi;
  cMDISplit split;
};

TEST(cMDISplit, FullDragKeepsThePanelBetween10And150) {
  SplitFixture f;
  f.Drag(-100);
  EXPECT_EQ(f.panel->width(), 10);
  EXPECT_EQ(f.mdi->width(), 390);
  f.Drag(500);  // press at 148 is outside the 10-pixel panel: nothing happens
  EXPECT_EQ(f.panel->width(), 10);
  testing::SendMouse(f.panel, QEvent::MouseButtonPress, {8, 50});
  testing::SendMouse(f.panel, QEvent::MouseMove, {500, 50});
  testing::SendMouse(f.panel, QEvent::MouseButtonRelease, {500, 50});
  EXPECT_EQ(f.panel->width(), 150);
  f.Drag(88);
  // 150 + (88 - 148) = 90; the panel is back at 150, so the press at 148 takes hold again.
  EXPECT_EQ(f.panel->width(), 90);
}

TEST(cMDISplit, MdiAreaKeepsFourPixels) {
  SplitFixture f;
  f.split.SetMaxSize(0x7FFFFFFF);
  testing::SendMouse(f.panel, QEvent::MouseButtonPress, {148, 50});
  testing::SendMouse(f.panel, QEvent::MouseMove, {396, 50});  // MDI would keep 2
  EXPECT_EQ(f.panel->width(), 150);
  // The refused move did not end the drag or shift its start: 150 + (394 - 148) = 396, which
  // leaves 400 - 396 = 4.
  testing::SendMouse(f.panel, QEvent::MouseMove, {394, 50});  // MDI keeps 4
  testing::SendMouse(f.panel, QEvent::MouseButtonRelease, {394, 50});
  EXPECT_EQ(f.panel->width(), 396);
  EXPECT_EQ(f.mdi->width(), 4);
}

TEST(cMDISplit, OutlineDragResizesOnReleaseAndSwitchingModesKeepsThePanel) {
  SplitFixture f;
  f.split.SetFullDrag(false);
  testing::SendMouse(f.panel, QEvent::MouseButtonPress, {148, 50});
  EXPECT_TRUE(f.split.Dragging());
  testing::SendMouse(f.panel, QEvent::MouseMove, {100, 70});
  EXPECT_EQ(f.panel->width(), 150);  // only the bar moves
  EXPECT_EQ(f.split.DragBar().Width(), 4);
  testing::SendMouse(f.panel, QEvent::MouseButtonRelease, {100, 70});
  EXPECT_FALSE(f.split.Dragging());
  // 150 + (100 - 148) = 102; the 20 pixels along y have no effect.
  EXPECT_EQ(f.panel->width(), 102);
  f.split.SetFullDrag(true);
  f.Drag(-100);  // press at 148 misses the 102-pixel panel's strip
  EXPECT_EQ(f.panel->width(), 102);
  testing::SendMouse(f.panel, QEvent::MouseButtonPress, {100, 50});
  testing::SendMouse(f.panel, QEvent::MouseMove, {-100, 50});
  EXPECT_EQ(f.panel->width(), 10);
  // No release was sent, so this detaches in the middle of a drag, and the next move must not
  // reach the panel's width.
  f.split.Detach();
  testing::SendMouse(f.panel, QEvent::MouseMove, {200, 50});
  EXPECT_EQ(f.panel->width(), 10);
}

}  // namespace
}  // namespace veldrano::controls
