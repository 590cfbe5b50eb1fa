// Every child window of the program on two screen sizes: it opens inside the
// visible work area at no less than its design size (or the work area's),
// the sizable ones follow a drag on their border, the fixed ones keep their
// size, and a window brought to the front comes into view.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <fcntl.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/main/notice_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/pin_chart_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"
#include "veldrano/ui/tools/converter_window.h"
#include "veldrano/ui/tools/hid_terminal/hid_window.h"
#include "veldrano/ui/tools/loaded_tool_window.h"
#include "veldrano/ui/tools/usart_terminal/usart_window.h"

namespace veldrano::setup {
namespace {

using controls::TwipsToPixels;

struct Screen {
  int width, height;
};

struct ChildCase {
  const char* name;
  // Opens the window as the user does and returns its body.
  std::function<QWidget*(SetupApp&)> open;
  double designWidth, designHeight;  // twips; a height of 0 follows the content
  bool sizable;
};

// The device name of a pseudo-terminal kept open for the test's run.
std::string PseudoTerminal() {
  static const int master = [] {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd >= 0) {
      grantpt(fd);
      unlockpt(fd);
    }
    return fd;
  }();
  return master >= 0 ? ptsname(master) : "";
}

template <class Window>
QWidget* ToolWindow(SetupApp& app) {
  return tools::LoadedToolWindow<Window>(*app.window->MdiArea());
}

QWidget* Link(SetupApp& app, int index, const std::function<QWidget*(SetupApp&)>& body) {
  app.window->LinkClick(index);
  QApplication::processEvents();
  return body(app);
}

const std::vector<ChildCase>& Children() {
  static const std::vector<ChildCase> cases = {
      {"pin tree", [](SetupApp& a) { return Link(a, 17, [](SetupApp& b) -> QWidget* { return b.setup->Pins(); }); },
       4890, 2595, true},
      {"interrupts",
       [](SetupApp& a) { return Link(a, 19, [](SetupApp& b) -> QWidget* { return b.setup->Interrupts(); }); }, 8910,
       4425, true},
      {"pin chart",
       [](SetupApp& a) { return Link(a, 21, [](SetupApp& b) -> QWidget* { return b.window->PinChart().Form(); }); },
       8280, 4425, true},
      {"device view",
       [](SetupApp& a) { return Link(a, 22, [](SetupApp& b) -> QWidget* { return b.deviceView->View(); }); }, 7755,
       3720, true},
      {"keypad",
       [](SetupApp& a) -> QWidget* {
         a.setup->ShowKeypadWindow();
         return a.setup->Keypad();
       },
       5475, 3960, false},
      {"USART terminal",
       [](SetupApp& a) -> QWidget* {
         // The machine may have no serial port: Com1 on a pseudo-terminal.
         return tools::ShowUsartTerminal(*a.window->MdiArea(), a.messages, {PseudoTerminal(), "", "", ""});
       },
       7035, 2850, true},
      {"converter", [](SetupApp& a) { return Link(a, 34, ToolWindow<tools::ConverterWindow>); }, 4740, 2100, false},
      {"HID terminal", [](SetupApp& a) { return Link(a, 35, ToolWindow<tools::HidTerminalWindow>); }, 6105, 7395,
       false},
      {"BASIC editor",
       [](SetupApp& a) -> QWidget* {
         a.window->LoadNewDoc();
         a.window->ToolbarClick(4);  // Basic
         return a.editors->OpenBasicEditorWindow();
       },
       8850, 4815, true},
      {"assembler editor",
       [](SetupApp& a) -> QWidget* {
         a.window->ShowAsmEditor();
         return a.editors->OpenAsmEditorWindow();
       },
       8340, 4950, true},
      {"output window",
       [](SetupApp& a) -> QWidget* {
         a.window->ShowOutputWindow();
         return &a.window->Tools().Output().Form();
       },
       8895, 4560, true},
      {"BASIC editor options",
       [](SetupApp& a) -> QWidget* { return a.editors->ShowOptions("basic", editors::kGeneralOptionsTab); }, 4815,
       3825, false},
      {"assembler editor options",
       [](SetupApp& a) -> QWidget* { return a.editors->ShowOptions("asm", editors::kColorSettingsTab); }, 4815,
       3825, false},
      {"notice", [](SetupApp& a) -> QWidget* {
         a.window->ShowHint(136, "");
         return a.window->Notices().Form();
       },
       4815, 1695, false},
  };
  return cases;
}

// The sheet's pages by their left-panel links.
const int kSheetLinks[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20};

class EveryWindowTest : public ::testing::TestWithParam<Screen> {
 protected:
  EveryWindowTest() : app("every_window") {
    app.window->resize(GetParam().width, GetParam().height);
    app.window->show();
    // Pictures show the program as on a desk: filling a screen of that size.
    if (std::getenv("VELDRANO_SCREENSHOTS")) app.window->showMaximized();
    Settle();
    app.PickProcessor("16F877A");
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QMdiArea& Area() { return *app.window->MdiArea(); }
  QSize WorkArea() { return Area().viewport()->size(); }
  static QMdiSubWindow* Frame(QWidget* body) { return body ? qobject_cast<QMdiSubWindow*>(body->parentWidget()) : nullptr; }

  void ExpectInside(const QMdiSubWindow& frame, const std::string& what) {
    EXPECT_TRUE(QRect(QPoint(0, 0), WorkArea()).contains(frame.geometry()))
        << what << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " in " << WorkArea().width() << "x" << WorkArea().height();
  }

  SetupApp app;
};

// The whole screen as a PNG for a look by eye, when VELDRANO_SCREENSHOTS
// names a folder (run under a display with a window manager).
void Shot(const std::string& name) {
  const char* folder = std::getenv("VELDRANO_SCREENSHOTS");
  if (!folder) return;
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    screen->grabWindow(0).save(QString::fromStdString((std::filesystem::path(folder) / name).string()));
}

// A drag of `by` pixels on the frame's right edge, as the user does it.
void DragRightEdge(QMdiSubWindow& frame, int by) {
  const QPoint at(frame.width() - 2, frame.height() / 2);
  QWidget* grip = frame.childAt(at);
  ASSERT_NE(grip, nullptr);
  const QPoint local = grip->mapFrom(&frame, at);
  auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), grip->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(grip, &event);
  };
  send(QEvent::MouseButtonPress, local, Qt::LeftButton);
  send(QEvent::MouseMove, local + QPoint(by, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, local + QPoint(by, 0), Qt::NoButton);
  QApplication::processEvents();
}

TEST_P(EveryWindowTest, EachChildOpensInsideTheWorkAreaAtItsDesignSize) {
  for (const ChildCase& c : Children()) {
    SCOPED_TRACE(c.name);
    QMdiSubWindow* frame = Frame(c.open(app));
    ASSERT_NE(frame, nullptr);
    Settle();
    ExpectInside(*frame, c.name);
    const QSize design(TwipsToPixels(c.designWidth), TwipsToPixels(c.designHeight));
    const QSize least = design.boundedTo(WorkArea());
    EXPECT_GE(frame->width(), least.width());
    EXPECT_GE(frame->height(), least.height());
    EXPECT_EQ(controls::HasSizingBorder(*frame), c.sizable);
    Shot(std::to_string(GetParam().width) + "_" + c.name + ".png");
    if (c.sizable) {
      const int before = frame->width();
      DragRightEdge(*frame, -30);
      EXPECT_EQ(frame->width(), before - 30);
    } else {
      EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    }
  }
}

TEST_P(EveryWindowTest, TheSheetOpensInsideTheWorkAreaOnEveryPageAndScrollsALongOne) {
  for (int link : kSheetLinks) {
    SCOPED_TRACE(link);
    app.window->LinkClick(link);
    Settle();
    QMdiSubWindow* frame = Frame(app.sheets->Sheet());
    ASSERT_NE(frame, nullptr);
    ExpectInside(*frame, "sheet");
    EXPECT_GE(frame->width(), std::min(TwipsToPixels(9075), WorkArea().width()));
    // Every row can be reached: shown whole, or through the grid's scroll bar.
    auto* grid = app.sheets->Sheet()->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    int rows = grid->horizontalHeader()->height() + 2 * grid->frameWidth();
    for (int r = 0; r < grid->rowCount(); ++r) rows += grid->rowHeight(r);
    if (rows > grid->height()) EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    Shot(std::to_string(GetParam().width) + "_sheet_" + std::to_string(link) + ".png");
  }
  // Its width follows the user; its height follows the page.
  QMdiSubWindow* frame = Frame(app.sheets->Sheet());
  const int before = frame->width();
  DragRightEdge(*frame, -40);
  EXPECT_EQ(frame->width(), before - 40);
}

TEST_P(EveryWindowTest, AWindowOutsideTheWorkAreaScrollsIntoReachAndComesBackToTheFront) {
  app.window->LoadNewDoc();
  Settle();
  QMdiSubWindow* frame = Frame(app.editors->OpenBasicEditorWindow());
  ASSERT_NE(frame, nullptr);
  frame->move(WorkArea().width() - 20, WorkArea().height() - 20);
  Settle();
  EXPECT_TRUE(Area().horizontalScrollBar()->isVisible() || Area().verticalScrollBar()->isVisible());
  app.window->ToolbarClick(4);
  Settle();
  ExpectInside(*frame, "BASIC editor");
  // A smaller main window keeps its children inside.
  app.window->resize(GetParam().width / 2, GetParam().height / 2);
  Settle();
  EXPECT_GE(frame->x(), 0);
  EXPECT_LE(frame->x(), std::max(0, WorkArea().width() - frame->width()));
  EXPECT_LE(frame->y(), std::max(0, WorkArea().height() - frame->height()));
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryWindowTest, ::testing::Values(Screen{1024, 768}, Screen{1600, 1000}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(KeptInsideTest, MovesAndCutsOnlyAsNeeded) {
  struct Case {
    QRect window;
    QSize area;
    bool shrink;
    QRect expected;
  } cases[] = {
      {{10, 10, 100, 50}, {400, 300}, false, {10, 10, 100, 50}},    // inside: unchanged
      {{350, 280, 100, 50}, {400, 300}, false, {300, 250, 100, 50}},  // past the right and bottom
      {{-30, -5, 100, 50}, {400, 300}, false, {0, 0, 100, 50}},     // past the left and top
      {{50, 50, 500, 400}, {400, 300}, false, {0, 0, 500, 400}},    // larger, fixed: from the corner
      {{50, 50, 500, 400}, {400, 300}, true, {0, 0, 400, 300}},     // larger, sizable: cut to the area
  };
  for (const Case& c : cases) EXPECT_EQ(controls::KeptInside(c.window, c.area, c.shrink), c.expected);
}

}  // namespace
}  // namespace veldrano::setup
