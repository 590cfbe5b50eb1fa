// The dialog on a desktop whose window manager frames it, at the screen size
// its run was given: a stored place off the screen is moved on, title bar
// and borders included. Runs under tests/framed_screen_run.sh.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <string>

#include "halvoren/gui/gui_test_support.h"
#include "halvoren/gui/main_form.h"

namespace halvoren::gui {
namespace {

using testing::ScratchFolder;

// Lets events run until the window manager has put a title bar above the
// window (at most twenty seconds), and a little longer for the moves after.
void WaitForFrame(const QWidget& window) {
  auto framed = [&] { return window.frameGeometry().height() > window.height(); };
  QElapsedTimer waited;
  waited.start();
  while (!framed() && waited.elapsed() < 20000) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  for (waited.restart(); waited.elapsed() < 500; QThread::msleep(10)) QCoreApplication::processEvents();
}

struct FramedMainFormTest : ::testing::Test, testing::AppFirst {
  RecordingMessageBoxes boxes;
  ScratchFolder dir;
};

TEST_F(FramedMainFormTest, StoredPlaceOffTheScreenIsMovedOntoItWithItsFrame) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // On a screen of 1024x768 the first place is kept; at 800x600 it is not.
  const QPoint places[] = {{400, 300}, {5000, 4000}, {-3000, -200}};
  for (const QPoint stored : places) {
    SCOPED_TRACE(::testing::Message() << "stored at " << stored.x() << "," << stored.y() << " on "
                                      << area.width() << "x" << area.height());
    TFormMain form(boxes);
    dir.Write("TOVIN.INI", "[HALVOREN]\r\nTop=" + std::to_string(stored.y()) + "\r\nLeft=" +
                               std::to_string(stored.x()) + "\r\n");
    form.LoadSettings(dir.Path() / "TOVIN.INI");
    ASSERT_TRUE(testing::ShowExposed(form));
    WaitForFrame(form);
    const QRect frame = form.frameGeometry();
    ASSERT_GT(frame.height(), form.height()) << "no window manager framed the window";
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    for (const QPushButton* button : {form.Assemble, form.Exit})
      EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    if (area.contains(QRect(stored, frame.size()))) {
      EXPECT_EQ(form.pos(), stored);
    }
  }
}

}  // namespace
}  // namespace halvoren::gui
