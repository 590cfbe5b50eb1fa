// The main window's stored placement on a desktop whose window manager gives
// it a title bar and borders: the whole frame comes inside the work area.
// Runs under tests/framed_screen_run.sh, once for each screen size below.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui {
namespace {

void RunEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// Lets the window manager frame the window and the window answer it.
void WaitForFrame(const QWidget& window) {
  QElapsedTimer timer;
  timer.start();
  while (window.frameGeometry() == window.geometry() && timer.elapsed() < 5000) RunEventsFor(20);
  RunEventsFor(500);
}

struct Placement {
  QSize screen;
  const char *left, *top, *width, *height;  // as stored, twips
};

// Stored placements that do not fit: far off, larger than the screen,
// negative or empty sizes.
constexpr Placement kPlacements[] = {
    {{1024, 768}, "500", "-150000", "30000", "30000"},
    {{1024, 768}, "-150000", "500", "30000", "9000"},
    {{1024, 768}, "500", "500", "15360", "11520"},  // the screen's own size
    {{1024, 768}, "-3000", "-1500", "9000", "6000"},
    {{1600, 1000}, "500", "99999999", "-6000", "-6000"},
    {{1600, 1000}, "99999999", "99999999", "-1", "-1"},
    {{1600, 1000}, "900", "99999999", "24000", "15000"},
    {{1600, 1000}, "0", "0", "0", "0"},
};

TEST(FramedWindowTest, AStoredPlacementBringsTheWholeFrameInsideTheWorkArea) {
  testing::FreshSettingsStore("framed");
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  int rows = 0;
  for (const Placement& p : kPlacements) {
    if (p.screen != screen->size()) continue;
    ++rows;
    const std::string name = std::string(p.left) + "," + p.top + "," + p.width + "," + p.height;
    SaveRegSetting("Veldrano", "Settings", "MainLeft", p.left);
    SaveRegSetting("Veldrano", "Settings", "MainTop", p.top);
    SaveRegSetting("Veldrano", "Settings", "MainWidth", p.width);
    SaveRegSetting("Veldrano", "Settings", "MainHeight", p.height);
    ProjectModel model;
    MemoryMessageBox messages;
    MainWindowServices services;
    services.programFolder = testing::DataFolder();
    services.messages = &messages;
    auto window = std::make_unique<MainWindow>(model, services);
    window->Load();
    WaitForFrame(*window);

    const QRect desk = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    ASSERT_GT(frame.height(), window->height()) << name << ": no window manager framed the window";
    EXPECT_TRUE(desk.contains(frame)) << name << ": frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height() << " on a work area of " << desk.width() << "x"
                                      << desk.height();
    EXPECT_GE(window->width(), 400) << name;
    EXPECT_GE(window->height(), 300) << name;
    if (const char* folder = std::getenv("VELDRANO_SCREENSHOTS")) {
      const QString file = QString("%1/placement_%2x%3_%4.png")
                               .arg(folder)
                               .arg(desk.width())
                               .arg(desk.height())
                               .arg(rows);
      screen->grabWindow(0).save(file);
    }
    window->close();
  }
  EXPECT_GT(rows, 0) << "no placement for a screen of " << screen->size().width() << "x" << screen->size().height();
}

}  // namespace
}  // namespace veldrano::ui
