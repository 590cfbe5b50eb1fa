// The peripheral sheet in the main window: opened from the left panel,
// rebuilt for a new processor, closed by a compile, File Open and ReOpen.
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <fstream>
#include <gtest/gtest.h>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/click_image.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/sheet/sheet_pictures.h"
#include "veldrano/ui/sheet/sheet_windows.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

constexpr int kSheetWindow = 30;

void Mouse(QWidget* target, QEvent::Type type, QPoint pos) {
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

struct SheetApp : testing::SheetMainWindow {
  SheetApp() : SheetMainWindow("sheet_life") { PickProcessor("16F877A"); }
  bool SheetOpen() {
    QApplication::processEvents();
    return sheets->Sheet() != nullptr && model->ToolOpenFlags[kSheetWindow];
  }
  std::filesystem::path Project() {
    const std::filesystem::path path = folder / "p.MPT";
    std::ofstream(path, std::ios::binary) << "DIM a AS BYTE\r\n";
    return path;
  }
};

TEST(SheetLifeTest, TheLeftPanelOpensThePageAndAProcessorChangeRebuildsIt) {
  SheetApp app;
  app.window->LinkClick(13);
  ASSERT_TRUE(app.SheetOpen());
  EXPECT_EQ(app.sheets->Sheet()->Title(), "RC5 ");
  EXPECT_EQ(app.sheets->Sheet()->Context().currentPageKey, "rc5");
  EXPECT_EQ(app.sheets->Sheet()->parentWidget()->pos(), QPoint(0, 0));
  PeripheralSheet* first = app.sheets->Sheet();

  app.window->LinkClick(20);
  EXPECT_EQ(app.sheets->Sheet(), first);  // the same window, another page
  EXPECT_EQ(app.sheets->Sheet()->Title(), "Property");

  app.PickProcessor("16F628A");
  ASSERT_TRUE(app.SheetOpen());
  EXPECT_EQ(app.sheets->Sheet()->Title(), "Property");
  EXPECT_EQ(app.sheets->Sheet()->Context().currentPageKey, "genopt");
}

TEST(SheetLifeTest, ACompileFileOpenAndReOpenCloseTheSheet) {
  SheetApp app;
  app.window->LinkClick(0);
  ASSERT_TRUE(app.SheetOpen());
  app.bridge->Compile();
  EXPECT_FALSE(app.SheetOpen());
  EXPECT_FALSE(app.model->ToolOpenFlags[kSheetWindow]);

  app.window->LinkClick(1);
  ASSERT_TRUE(app.SheetOpen());
  app.nextFile = app.Project().string();
  app.window->OpenProject();
  EXPECT_FALSE(app.SheetOpen());

  app.PickProcessor("16F877A");
  app.window->LinkClick(1);
  ASSERT_TRUE(app.SheetOpen());
  app.window->ReopenProject();
  EXPECT_FALSE(app.SheetOpen());
}

TEST(SheetLifeTest, TheCloseImageClosesTheSheet) {
  SheetApp app;
  app.window->LinkClick(2);
  ASSERT_TRUE(app.SheetOpen());
  ClickImage* close = app.sheets->Sheet()->CloseImage();
  auto shows = [close](bool pressed) { return close->pixmap().toImage() == SheetClosePicture(pressed).toImage(); };
  EXPECT_TRUE(shows(false));
  Mouse(close, QEvent::MouseButtonPress, {3, 3});
  EXPECT_TRUE(shows(true));
  Mouse(close, QEvent::MouseButtonRelease, {-20, 3});  // let go beside it: nothing closes
  EXPECT_TRUE(shows(false));
  ASSERT_TRUE(app.SheetOpen());
  Mouse(close, QEvent::MouseButtonPress, {3, 3});
  Mouse(close, QEvent::MouseButtonRelease, {3, 3});
  EXPECT_FALSE(app.SheetOpen());
}

}  // namespace
}  // namespace veldrano::ui
