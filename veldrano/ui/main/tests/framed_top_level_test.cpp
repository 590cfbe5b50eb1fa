// Every top-level window of the program on a desktop whose window manager
// frames it: the whole frame lies within the screen's work area. Runs under
// tests/framed_screen_run.sh, once for each screen size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/editor_printing.h"
#include "veldrano/ui/main/font_dialog.h"
#include "veldrano/ui/main/help_window.h"
#include "veldrano/ui/main/qt_message_box.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/tests/app_test_support.h"
#include "veldrano/ui/main/tests/framed_test_support.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;
using testing::RunEventsFor;
using testing::FrameOf;
using testing::WaitForFrame;

// Help shown with no browser to start: the program's own help window.
void OpenHelp(MainWindow& window) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "", 1);
  window.ToolbarClick(10);  // Help
  setenv("PATH", path.c_str(), 1);
}

QString Shots() { return qEnvironmentVariable("VELDRANO_SCREENSHOTS"); }

void SaveScreen(const QString& name) {
  if (Shots().isEmpty()) return;
  const QSize size = QGuiApplication::primaryScreen()->size();
  QGuiApplication::primaryScreen()->grabWindow(0).save(
      QString("%1/%2_%3x%4.png").arg(Shots(), name).arg(size.width()).arg(size.height()));
}

// The frame of `window`, once framed, lies within the screen's work area.
void ExpectFramedWithinScreen(QWidget& window, const std::string& name) {
  WaitForFrame(window);
  const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = FrameOf(window);
  EXPECT_GT(frame.height(), window.height()) << name << ": no window manager framed the window ("
                                            << testing::FrameReport(window) << ")";
  EXPECT_TRUE(desk.contains(frame)) << name << ": frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height() << " on a work area of " << desk.width() << "x"
                                    << desk.height();
}

// Runs `open`, which shows a modal window; the window is checked, its
// picture taken and closed.
void ExpectModalWithinScreen(const std::function<void()>& open, const std::string& name) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || seen) return;
    seen = true;
    ExpectFramedWithinScreen(*modal, name);
    SaveScreen(QString::fromStdString("top_level_" + name));
    modal->close();
  });
  poll.start();
  open();
  poll.stop();
  EXPECT_TRUE(seen) << name << " did not open";
}

struct Program {
  explicit Program(const std::string& name) : app(name) {
    app.window->Load();
    WaitForFrame(*app.window);
  }
  AppFixture app;
};

TEST(FramedTopLevelTest, EveryTopLevelWindowOpensWithinTheScreen) {
  Program program("top_level");
  MainWindow& window = *program.app.window;
  ExpectFramedWithinScreen(window, "main window");

  // The help window, with its title bar's buttons and its scroll bar; Esc closes it.
  OpenHelp(window);
  HelpWindow* help = window.HelpPages();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->isVisible());
  ExpectFramedWithinScreen(*help, "help window");
  const QScrollBar* scroll = help->Browser()->verticalScrollBar();
  const QRect bar(scroll->mapToGlobal(QPoint(0, 0)), scroll->size());
  EXPECT_TRUE(FrameOf(*help).contains(bar)) << "the page's scroll bar lies within the window";
  SaveScreen("help_window");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(help->Browser(), &escape);
  RunEventsFor(200);
  EXPECT_FALSE(help->isVisible()) << "Esc closes the help window";

  const std::vector<std::pair<std::string, std::function<void()>>> modals = {
      {"message_box",
       [&] {
         // The question about a project deep in folders of long names.
         std::string path;
         for (int depth = 0; depth < 12; ++depth) path += "/projects_of_the_workshop_" + std::to_string(depth);
         QtMessageBox(&window, "Veldrano")
             .Show(path + "/BLINK.MPT not saved, to save now? ", "", MessageIcon::None, MessageButtons::YesNoCancel);
       }},
      {"about", [&] { window.ShowAbout(); }},
      {"font_dialog", [&] { ChooseFont(QFont("DejaVu Sans Mono", 10), &window); }},
      {"print_dialog",
       [&] {
         QPrinter printer;
         RunPrintDialog(printer, &window);
       }},
  };
  for (const auto& [name, open] : modals) ExpectModalWithinScreen(open, name);
}

// A build whose compile and assembly list errors, at the screen's size: the
// summary's figures can be read (a picture to look at).
TEST(FramedTopLevelTest, TheSummaryAfterABuildWithErrors) {
  Program program("summary_errors");
  AppFixture& f = program.app;
  // Halvoren runs without windows: a message box of its own would wait for a click.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto restore = qScopeGuard([&] { qputenv("QT_QPA_PLATFORM", platform); });
  f.PickProcessor("16F877A");
  f.SaveNewProject("ERRORS.MPT", "DIM x AS BYTE\r\nASM goto nowhere\r\nx = .1\r\n");
  f.window->ToolbarClick(7);  // Build all
  f.window->showMaximized();
  RunEventsFor(800);
  EXPECT_NE(f.window->Summary()->Cell(1, 5), "0");
  SaveScreen("summary_assembler_errors");
  f.editors->OpenBasicEditorWindow()->editor->SetText("DIM x AS BYTE\r\nx = nowhere1\r\nx = nowhere2\r\n");
  f.window->ToolbarClick(7);
  RunEventsFor(800);
  EXPECT_EQ(f.window->Summary()->Cell(2, 5), "2");
  SaveScreen("summary_compiler_errors");
}

}  // namespace
}  // namespace veldrano::ui
