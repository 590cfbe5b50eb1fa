#include "veldrano/ui/controls/flat_control.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "veldrano/ui/controls/test_app.h"

namespace veldrano::controls {
namespace {

TEST(FlatLook, StatesAndColoursOfEachLook) {
  EXPECT_EQ(PaintStateLook(true, false, 2), (FrameLook{2, kHighlight, kHighlight}));
  EXPECT_EQ(PaintStateLook(true, true, 2), (FrameLook{4, kHighlight, kHighlight}));
  EXPECT_EQ(PaintStateLook(false, false, -1), (FrameLook{1, kWindow, kWindow}));
  EXPECT_EQ(PaintStateLook(true, false, 0), (FrameLook{2, kButtonShadow, kButtonHighlight}));
  EXPECT_EQ(PaintStateLook(false, true, 0), (FrameLook{1, kButtonFace, kButtonFace}));
  EXPECT_EQ(MixColors(0xFF0000, 0x0000FF, 70), RgbColor(185, 0, 70));
  EXPECT_EQ(MixColors(0x123456, 0, 255), 0x123456u);
}

// The main window's processor list with the flat look.
struct ComboFixture : testing::AppFirst {
  ComboFixture() {
    window.resize(300, 100);
    combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItems({"16F628A", "16F877A"});
    combo->setGeometry(10, 10, 150, 24);
    window.show();
    flat.Attach(combo);
    flat.SetFlatStyle(2);
  }
  QColor At(int x, int y) { return QColor(combo->grab().toImage().pixel(x, y)); }
  QWidget window;
  QComboBox* combo;
  cFlatControl flat;
};

TEST(cFlatControl, FrameIsLitWhileHoveredOrFocused) {
  ComboFixture f;
  EXPECT_EQ(f.At(0, 12), ToQColor(kWindow));
  testing::Enter(f.combo);
  EXPECT_TRUE(f.flat.Hovering());
  EXPECT_EQ(f.At(0, 12), ToQColor(kHighlight));
  EXPECT_EQ(f.At(149 - 3, 5), ToQColor(HotButtonColor()));
  testing::Leave(f.combo);
  EXPECT_EQ(f.At(0, 12), ToQColor(kWindow));
  EXPECT_EQ(f.At(149 - 3, 5), ToQColor(kButtonFace));
}

TEST(cFlatControl, DisabledComboShowsShadowFrameAndFaceButton) {
  ComboFixture f;
  f.combo->setEnabled(false);
  EXPECT_EQ(f.At(0, 12), ToQColor(kButtonShadow));
  EXPECT_EQ(f.At(149 - 3, 5), ToQColor(kButtonFace));
}

TEST(cFlatControl, AttachRejectsNoControlAndReleasesTheEarlierOne) {
  ComboFixture f;
  auto* edit = new QLineEdit(&f.window);
  edit->setGeometry(10, 50, 100, 20);
  f.flat.Attach(edit);
  EXPECT_EQ(edit->geometry(), QRect(12, 52, 96, 16));  // room for the two-pixel frame
  EXPECT_FALSE(f.flat.DroppedDown());
  testing::Enter(f.combo);
  EXPECT_FALSE(f.flat.Hovering());  // the combo is no longer watched
  try {
    f.flat.Attach(nullptr);
    FAIL();
  } catch (const FlatControlError& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80040419));
    EXPECT_STREQ(e.what(), "Incorrect control type passed to 'Attach' parameter - must be a control with a hWnd property.");
  }
  EXPECT_EQ(f.flat.AttachedWindow(), nullptr);
}

}  // namespace
}  // namespace veldrano::controls
