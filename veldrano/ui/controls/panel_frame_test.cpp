#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrano/ui/controls/gradient.h"
#include "veldrano/ui/controls/test_app.h"
#include "veldrano/ui/controls/x_frame.h"

namespace veldrano::controls {
namespace {

using testing::App;

// A panel with the expand and pin buttons, 2000 twips high, and a log of
// what its events saw.
template <class Panel>
struct PanelFixture : testing::AppFirst {
  PanelFixture() : panel("xFrame1") {
    App();
    panel.SetWidth(3000);
    panel.SetHeight(2000);
    panel.SetButton(true);
    panel.SetButtonPin(true);
    QObject::connect(&panel, &PanelFrame::Click, [this] {
      log.push_back("Click h=" + std::to_string(static_cast<int>(panel.Height())) +
                    " expanded=" + std::to_string(panel.Expanded()) +
                    " pinned=" + std::to_string(panel.FramePinned()));
    });
    QObject::connect(&panel, &PanelFrame::MouseDown, [this](MouseArgs a) {
      log.push_back("MouseDown " + std::to_string(static_cast<int>(a.X)));
    });
    QObject::connect(&panel, &PanelFrame::MouseUp, [this](MouseArgs) { log.push_back("MouseUp"); });
  }
  QWidget* header() { return panel.HeaderStrip(); }
  // A point of the header outside the pin zone, and one at its left end.
  QPoint expandPoint() { return {10, 5}; }
  QPoint pinZoneLeftEnd() { return {header()->width() - 30, 5}; }  // X = W - 450
  Panel panel;
  std::vector<std::string> log;
};

TEST(xFrame, HeaderClickCollapsesAndRestoresAndRaisesClickAfterTheResize) {
  PanelFixture<xFrame> f;
  EXPECT_EQ(f.panel.FullHeight(), 2000);
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 315);
  EXPECT_EQ(f.panel.height(), 21);
  EXPECT_EQ(f.panel.FullHeight(), 2000);
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 2000);
  EXPECT_EQ(f.log, (std::vector<std::string>{"Click h=315 expanded=0 pinned=0",
                                             "Click h=2000 expanded=1 pinned=0"}));
}

TEST(xFrameMod, HeaderClickCollapsesTo350AndRaisesDownUpClick) {
  PanelFixture<xFrameMod> f;
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 350);
  EXPECT_EQ(f.log, (std::vector<std::string>{"MouseDown 150", "MouseUp",
                                             "Click h=350 expanded=0 pinned=0"}));
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 2000);
}

TEST(xFrameMod, ToolbarButtonOf345TwipsKeepsItsTwipsWhenShown) {
  testing::App();
  QWidget window;
  auto* button = new xFrameMod("Build all", &window);
  window.show();
  button->Move(0, 0, 1455, 345);  // 345 and 350 twips are both 23 pixels
  EXPECT_EQ(button->FullHeight(), 345);
  testing::SendMouse(button->HeaderStrip(), QEvent::MouseMove, {5, 5});
  button->SetButton(true);
  testing::Click(button->HeaderStrip(), {5, 5});
  EXPECT_EQ(button->Height(), 350);
  testing::Click(button->HeaderStrip(), {5, 5});
  EXPECT_EQ(button->Height(), 345);
  EXPECT_EQ(button->height(), 23);
}

TEST(xFrame, PinnedPanelKeepsItsHeight) {
  PanelFixture<xFrame> f;
  testing::Click(f.header(), f.pinZoneLeftEnd());  // the pin zone includes W - 450
  EXPECT_TRUE(f.panel.FramePinned());
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 2000);
  f.panel.SetExpanded(false);
  EXPECT_FALSE(f.panel.Expanded());
  EXPECT_EQ(f.panel.Height(), 2000);
  EXPECT_EQ(f.log, (std::vector<std::string>{"Click h=2000 expanded=1 pinned=1",
                                             "Click h=2000 expanded=1 pinned=1"}));
  f.panel.SetFramePinned(false);
  f.panel.SetExpanded(false);
  EXPECT_EQ(f.panel.Height(), 315);
  f.panel.SetExpanded(true);
  EXPECT_EQ(f.panel.Height(), 2000);
}

TEST(xFrame, HostResizeLearnsFullHeightButCollapsedHeightDoesNot) {
  PanelFixture<xFrame> f;
  f.panel.SetHeight(315);
  EXPECT_EQ(f.panel.FullHeight(), 2000);
  f.panel.SetHeight(1000.5);  // halves to even
  EXPECT_EQ(f.panel.FullHeight(), 1000);
  testing::Click(f.header(), f.expandPoint());  // 1000.5 is not FullHeight: expands
  EXPECT_EQ(f.panel.Height(), 1000);
  EXPECT_TRUE(f.panel.Expanded());
}

TEST(xFrame, ButtonsOffHeaderClickOnlyNotifiesAndClicks) {
  PanelFixture<xFrame> f;
  f.panel.SetButton(false);
  f.panel.SetButtonPin(false);
  std::vector<QString> changed;
  QObject::connect(&f.panel, &PanelFrame::PropertyChanged, [&](const QString& n) { changed.push_back(n); });
  testing::Click(f.header(), f.expandPoint());
  EXPECT_EQ(f.panel.Height(), 2000);
  EXPECT_FALSE(f.panel.FramePinned());
  EXPECT_EQ(changed, std::vector<QString>{"Expanded"});
  EXPECT_EQ(f.log.size(), 1u);
}

TEST(xFrame, DisabledPassesTheStateToChildrenAndTakesTheDisabledPalette) {
  PanelFixture<xFrame> f;
  f.panel.SetColorScheme(4);
  auto* child = new QLabel("link", &f.panel);
  f.panel.SetEnabled(false);
  EXPECT_FALSE(f.panel.Enabled());
  EXPECT_FALSE(child->isEnabledTo(&f.panel));
  EXPECT_EQ(f.panel.ButtonColor(), 0x759797u);
  EXPECT_EQ(f.panel.BorderColor(), 0x80A7BFu);
  EXPECT_EQ(f.panel.HeaderGradientTop(), 0xE0E7E7u);
  EXPECT_EQ(f.panel.CurrentButtonColor(), 0x759797u);
  // The header's top row shows the disabled header gradient.
  EXPECT_EQ(QColor(f.panel.HeaderImage().pixel(0, 0)), QColor(0xE7, 0xE7, 0xE0));
  f.panel.SetEnabled(true);
  EXPECT_TRUE(child->isEnabled());
  EXPECT_EQ(f.panel.ButtonColor(), 0xC0C0C0u);
  EXPECT_EQ(f.panel.HeaderGradientBottom(), 0x004040u);
}

TEST(xFrame, HoverLightsTheButtonsAndLeavingRestoresThem) {
  PanelFixture<xFrame> f;
  testing::Enter(f.header());  // before the first move the look does not change
  EXPECT_EQ(f.panel.CurrentButtonColor(), f.panel.ButtonColor());
  testing::SendMouse(f.header(), QEvent::MouseMove, f.expandPoint());
  EXPECT_TRUE(f.panel.HotExpand());
  EXPECT_EQ(f.panel.CurrentButtonColor(), 0xFFFFFFu);
  testing::Leave(f.header());
  EXPECT_EQ(f.panel.CurrentButtonColor(), 0xBB6132u);
  testing::Enter(f.header());
  EXPECT_EQ(f.panel.CurrentButtonColor(), 0xFFFFFFu);
}

TEST(xFrameMod, HoverAndPressSwitchSchemes) {
  PanelFixture<xFrameMod> f;
  f.panel.SetColorScheme(0);
  testing::SendMouse(f.header(), QEvent::MouseMove, f.expandPoint());
  EXPECT_EQ(f.panel.ColorScheme(), 5);
  EXPECT_EQ(f.panel.HeaderGradientBottom(), 0x808080u);
  testing::SendMouse(f.header(), QEvent::MouseButtonPress, f.expandPoint());
  EXPECT_EQ(f.panel.ColorScheme(), 6);
  testing::SendMouse(f.header(), QEvent::MouseButtonRelease, f.expandPoint());
  EXPECT_EQ(f.panel.ColorScheme(), 5);
  testing::Leave(f.header());
  EXPECT_EQ(f.panel.ColorScheme(), 0);
  EXPECT_EQ(f.panel.HeaderGradientBottom(), 0xC0C0C0u);
}

TEST(xFrame, ExpandGlyphFollowsTheActualHeight) {
  PanelFixture<xFrame> f;
  f.panel.SetColorScheme(0);  // ButtonColor black over a light header
  const int w = f.header()->width();
  const auto at = [&](int x, int y) { return QColor(f.panel.HeaderImage().pixel(x, y)); };
  // First chevron row (75 twips = row 5): expanded W-195..W-180, collapsed W-240..W-210.
  EXPECT_EQ(at(w - 13, 5), QColor(Qt::black));
  EXPECT_NE(at(w - 16, 5), QColor(Qt::black));
  f.panel.SetExpanded(false);
  EXPECT_EQ(at(w - 16, 5), QColor(Qt::black));
  EXPECT_NE(at(w - 13, 5), QColor(Qt::black));
}

TEST(xFrame, BodyShowsBorderAndBackColourOrGradient) {
  PanelFixture<xFrame> f;
  f.panel.SetBackColor(0x00FF00);
  f.panel.SetBorderColor(0x0000FF);
  QImage shot = f.panel.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(0, 40)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 1, 40)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(5, 40)), QColor(0, 255, 0));
  f.panel.SetEnableGradient(true);  // runs ApplyColorScheme: scheme 1 colours
  f.panel.SetGradientTop(0xFFFFFF);
  f.panel.SetGradientBottom(0x000000);
  shot = f.panel.grab().toImage();
  // Below the header the body shows its own gradient, row by row.
  const auto rows = GradientRows(shot.height(), 0xFFFFFF, 0x000000);
  for (int y : {25, shot.height() / 2, shot.height() - 2})
    EXPECT_EQ(FromPixel(shot.pixel(5, y)) & 0xFFFFFF, rows[y]) << y;
}

}  // namespace
}  // namespace veldrano::controls
