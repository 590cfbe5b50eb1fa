#include "veldrano/ui/editors/tool_window_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"

namespace veldrano::editors {
namespace {

using controls::TwipsToPixels;

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {3, 3}) {
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A body with an editor strip across its top, in an MDI child.
class FrameTest : public ::testing::Test, testing::AppFirst {
 protected:
  FrameTest() {
    area.resize(900, 700);
    body = new QWidget;
    body->resize(500, 300);
    frame = new ToolWindowFrame(FrameVariant::Editor, body, body);
    frame->setGeometry(3, 3, 480, TwipsToPixels(295));
    window = controls::AddChildWindow(area, body, {}, controls::ChildFrame::Sizable);
    window->resize(500, 300);
    area.show();
    window->show();
    QApplication::processEvents();
    frame->KeepRestoreSize();
  }
  QMdiArea area;
  QWidget* body = nullptr;
  ToolWindowFrame* frame = nullptr;
  QMdiSubWindow* window = nullptr;
};

TEST_F(FrameTest, RollingUpAndDownRestoresTheSizeBeforeIt) {
  const QSize before = window->size();
  frame->ToggleRollUp();
  EXPECT_TRUE(frame->RolledUp());
  EXPECT_EQ(window->width(), TwipsToPixels(2000));
  EXPECT_LT(window->height(), before.height());
  EXPECT_EQ(frame->RollUpPicture(), FramePicture::RestoreReleased);
  frame->KeepRestoreSize();  // a resize while rolled up keeps the old size
  frame->ToggleRollUp();
  EXPECT_FALSE(frame->RolledUp());
  EXPECT_EQ(window->size(), before);
}

TEST_F(FrameTest, MaximisingFromRolledUpAndRestoringGivesTheSizeBeforeTheRollUp) {
  const QSize before = window->size();
  frame->ToggleRollUp();
  frame->ToggleMaximise();
  EXPECT_TRUE(window->isMaximized());
  EXPECT_FALSE(frame->RolledUp());
  frame->KeepRestoreSize();  // maximised: not taken
  frame->ToggleMaximise();
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->size(), before);
}

TEST_F(FrameTest, CloseImageShowsPressedUntilReleaseAndClosesTheWindow) {
  QPointer<QMdiSubWindow> guard(window);
  Mouse(frame->CloseImage(), QEvent::MouseButtonPress);
  EXPECT_EQ(frame->ClosePicture(), FramePicture::ClosePressed);
  Mouse(frame->CloseImage(), QEvent::MouseButtonRelease);
  EXPECT_EQ(frame->ClosePicture(), FramePicture::CloseReleased);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(FrameTest, CaptionDoubleClickMaximisesAndAnyButtonDragsTheWindow) {
  const QPoint start = window->pos();
  QLabel* label = frame->CaptionLabel();
  Mouse(label, QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
  Mouse(label, QEvent::MouseMove, Qt::RightButton, {25, 15});
  Mouse(label, QEvent::MouseButtonRelease, Qt::RightButton, {25, 15});
  EXPECT_EQ(window->pos(), start + QPoint(20, 10));
  Mouse(label, QEvent::MouseButtonDblClick);
  EXPECT_TRUE(window->isMaximized());
  frame->LayoutEditorStrip();
  EXPECT_EQ(frame->MaximisePicture(), FramePicture::RestoreReleased);
}

TEST_F(FrameTest, EditorStripPlacesTheImagesFromTheLabelWidth) {
  frame->resize(TwipsToPixels(6000), frame->height());
  frame->LayoutEditorStrip();
  const int label = frame->CaptionLabel()->width();
  EXPECT_EQ(label, TwipsToPixels(6000 - 765));
  EXPECT_LT(frame->RollUpImage()->x(), frame->MaximiseImage()->x());
  EXPECT_LT(frame->MaximiseImage()->x(), frame->CloseImage()->x());
  // Too narrow for the images: the label keeps its place.
  frame->resize(TwipsToPixels(600), frame->height());
  frame->LayoutEditorStrip();
  EXPECT_EQ(frame->CaptionLabel()->width(), label);
}

TEST(TopStrip, LabelSpansTheStripAndCloseSitsAtItsRightEnd) {
  testing::App();
  QWidget body;
  body.resize(400, 200);
  ToolWindowFrame strip(FrameVariant::Top, &body, &body);
  strip.setGeometry(0, 0, 400, TwipsToPixels(255));
  strip.LayoutTopStrip();
  EXPECT_EQ(strip.CaptionLabel()->width(), 400);
  EXPECT_EQ(strip.CloseImage()->geometry().right() + 1, 400 - TwipsToPixels(20) - TwipsToPixels(240) + TwipsToPixels(255));
  EXPECT_EQ(strip.MaximiseImage(), nullptr);
}

}  // namespace
}  // namespace veldrano::editors
