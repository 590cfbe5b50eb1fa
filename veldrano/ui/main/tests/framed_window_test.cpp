// The main window's stored placement on a desktop whose window manager gives
// it a title bar and borders: the whole frame comes inside the work area.
// Runs under tests/framed_screen_run.sh, once for each screen size below.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/settings_store.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/tests/framed_test_support.h"
#include "veldrano/ui/main/tests/test_support.h"

namespace veldrano::ui {
namespace {

using testing::RunEventsFor;
using testing::FrameOf;
using testing::WaitForFrame;

// The main window opened from a stored placement (twips), once the window
// manager has framed it.
struct FramedMainWindow {
  FramedMainWindow(const std::string& left, const std::string& top, const std::string& width,
                   const std::string& height) {
    SaveRegSetting("Veldrano", "Settings", "MainLeft", left);
    SaveRegSetting("Veldrano", "Settings", "MainTop", top);
    SaveRegSetting("Veldrano", "Settings", "MainWidth", width);
    SaveRegSetting("Veldrano", "Settings", "MainHeight", height);
    services.programFolder = testing::DataFolder();
    services.messages = &messages;
    window = std::make_unique<MainWindow>(model, services);
    window->Load();
    WaitForFrame(*window);
  }
  ProjectModel model;
  MemoryMessageBox messages;
  MainWindowServices services;
  std::unique_ptr<MainWindow> window;
};

struct Placement {
  QSize screen;
  const char *left, *top, *width, *height;  // as stored, twips
};

// Stored placements that do not fit: far off, larger than the screen,
// negative or empty sizes.
constexpr Placement kPlacements[] = {
    {{800, 600}, "500", "500", "15360", "11520"},  // a 1024x768 window
    {{800, 600}, "-3000", "20000", "12000", "9000"},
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
    FramedMainWindow framed(p.left, p.top, p.width, p.height);
    MainWindow* window = framed.window.get();

    const QRect desk = window->screen()->availableGeometry();
    const QRect frame = FrameOf(*window);
    ASSERT_GT(frame.height(), window->height()) << name << ": no window manager framed the window ("
                                             << testing::FrameReport(*window) << ")";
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

// The main window as large as the screen, the summary holding the widest
// figures a build writes (a listing's "13 reported, 13 suppressed", counted
// cells in bold) and the status texts: every text before the status column
// fits its cell, in the font it is drawn in.
TEST(FramedWindowTest, EveryFigureOfTheSummaryFitsItsCell) {
  testing::FreshSettingsStore("framed_summary");
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QSize size = screen->size() * 15;  // twips
  FramedMainWindow framed("0", "0", std::to_string(size.width()), std::to_string(size.height()));
  MainWindow* window = framed.window.get();

  SummaryBar& summary = *window->Summary();
  const std::string figures[3][kStatusColumn] = {
      {"Memory", "Free", "Used", "%", "Compiler", "Errors", "Messages", "Warnings"},
      {"Data Memory    Byte", "-1536", "1536", "100", "Zelko", "1024", "13 reported, 13 suppressed",
       "13 reported, 13 suppressed"},
      {"Program Memory Byte", "32768", "32768", "100", "Veldrano", "1024", "1024", "0"},
  };
  for (int r = 0; r < kSummaryRows; ++r) {
    for (int c = 0; c < kStatusColumn; ++c) summary.SetCell(r, c, figures[r][c]);
  }
  summary.SetCell(kStatusRow, kStatusColumn, "Qor18F4550 OSC=48 MHz  12/31/2026  11:59:59 PM");
  summary.SetCell(kActivityRow, kStatusColumn, "Build stopped at 12/31/2026 11:59:59 PM");
  window->Tools().ColourCountCells();  // counted cells in bold
  RunEventsFor(200);
  ASSERT_GE(window->width(), screen->availableGeometry().width() - 40);

  const int margin = 2 * (summary.summaryGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  for (int r = 0; r < kSummaryRows; ++r) {
    for (int c = 0; c < kStatusColumn; ++c) {
      const QTableWidgetItem* item = summary.summaryGrid->item(r, c);
      const QVariant font = item->data(Qt::FontRole);
      const int text = QFontMetrics(font.isValid() ? font.value<QFont>() : summary.summaryGrid->font())
                           .horizontalAdvance(item->text());
      EXPECT_LE(text + margin, summary.summaryGrid->columnWidth(c))
          << item->text().toStdString() << " in cell " << r << "," << c << " of a bar " << summary.width()
          << " wide";
    }
  }
  if (const char* folder = std::getenv("VELDRANO_SCREENSHOTS")) {
    summary.summaryGrid->viewport()->update();
    RunEventsFor(300);
    screen->grabWindow(0).save(
        QString("%1/summary_%2x%3.png").arg(folder).arg(screen->size().width()).arg(screen->size().height()));
  }
  window->close();
}

}  // namespace
}  // namespace veldrano::ui
