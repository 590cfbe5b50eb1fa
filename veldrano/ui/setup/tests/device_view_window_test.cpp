// The device view in the main window: the connection list from the left
// panel, the register map from the toolbar, the tabs, the bit popup with its
// placement and hiding, and the refills after a compile and a project change.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdlib>

#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/tool_window_frame.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/panel_links.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"

namespace veldrano::setup {
namespace {

// The set-up windows' app with the device view opened as the program does.
struct ViewApp : SetupApp {
  explicit ViewApp(const std::string& name) : SetupApp("device_view_" + name) { window->resize(1100, 800); }
  DeviceViewWindow* OpenConnections() {
    window->LinkClick(ui::kConnectionsLink);
    QApplication::processEvents();
    return deviceView->View();
  }
  DeviceViewWindow* OpenRegisterMap() {
    window->ToolbarClick(ui::kRegisterMapButton);
    QApplication::processEvents();
    return deviceView->View();
  }
};

QString Text(QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// The row and column of the first cell holding `text`.
QPoint Find(QTableWidget* grid, const QString& text) {
  for (int r = 0; r < grid->rowCount(); ++r) {
    for (int c = 0; c < grid->columnCount(); ++c) {
      if (Text(grid, r, c) == text) return {c, r};
    }
  }
  return {-1, -1};
}

// A mouse press on a cell, as the grid reports it.
void Press(QTableWidget* grid, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
  grid->scrollToItem(grid->item(row, column));
  QApplication::processEvents();
  const QPoint pos = grid->visualRect(grid->model()->index(row, column)).center();
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(pos), grid->viewport()->mapToGlobal(QPointF(pos)), button,
                    button, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &event);
  QApplication::processEvents();
}

QStringList PopupColumn(QTableWidget* box, int column) {
  QStringList texts;
  for (int r = 0; r < box->rowCount(); ++r) texts << Text(box, r, column);
  return texts;
}

TEST(DeviceViewWindowTest, TheLinkOpensTheConnectionListAndTheTabsRefillTheirViews) {
  ViewApp app("links");
  ASSERT_TRUE(ui::LinkAvailable(ui::kConnectionsLink));
  app.PickProcessor("16F877A");
  app.model->Rs232Settings.Cek232 = true;
  app.model->Rs232Settings.Cob2 = "PORTC,6";
  app.model->Rs232Settings.Cob1 = "PORTC,7";
  app.model->PinDirection[2][6] = 1;
  app.model->PinDirection[2][7] = 1;
  app.model->SSp.IC2Enable = 1;
  DeviceViewWindow* w = app.OpenConnections();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(app.model->ToolOpenFlags[kDeviceViewWindow]);
  EXPECT_EQ(w->Frame()->Caption(), "Peripheral connections");
  EXPECT_EQ(w->tabs->currentIndex(), 0);
  EXPECT_EQ(w->tabs->tabText(1), "File Registers");
  EXPECT_EQ(w->tabs->tabText(2), "Nonmemory-Mapped Registers");
  QTreeWidget* list = w->connectionList;
  ASSERT_EQ(list->columnCount(), 5);
  EXPECT_EQ(list->headerItem()->text(4), "It verifies configuration In/Out");
  ASSERT_EQ(list->topLevelItemCount(), 4);
  QTreeWidgetItem* tx = list->topLevelItem(0);
  EXPECT_EQ(tx->text(0), "RS232");
  EXPECT_FALSE(tx->icon(0).isNull());
  EXPECT_EQ(tx->text(3), "Input");
  EXPECT_EQ(tx->text(4), "Error");
  EXPECT_EQ(list->topLevelItem(1)->text(4), "");
  EXPECT_EQ(list->topLevelItem(2)->text(0), "MSSP");
  EXPECT_EQ(list->topLevelItem(2)->text(2), "PORTC,4");
  Picture(*app.window, "device_view_connections_16F877A.png");

  // The tabs refill their views, each with its caption.
  w->tabs->setCurrentIndex(2);
  EXPECT_EQ(w->Frame()->Caption(), "Nonmemory-Mapped Registers");
  EXPECT_EQ(Text(w->registerGrids[1], 0, 0), "Name");
  EXPECT_EQ(w->registerGrids[1]->rowCount(), 2);  // no such register on this device
  w->tabs->setCurrentIndex(1);
  EXPECT_EQ(w->Frame()->Caption(), "SFR & GPRS");
  EXPECT_EQ(w->registerGrids[0]->columnCount(), 8);
  // A change is shown when the list is rebuilt: the link on an open window
  // returns to tab 0.
  w->tabs->setCurrentIndex(2);
  app.model->Rs232Settings.Cek232 = false;
  EXPECT_EQ(app.OpenConnections(), w);
  EXPECT_EQ(w->tabs->currentIndex(), 0);
  EXPECT_EQ(w->connectionList->topLevelItemCount(), 2);

  emit w->Frame()->CloseImage()->Clicked();
  QApplication::processEvents();
  EXPECT_EQ(app.deviceView->View(), nullptr);
  EXPECT_FALSE(app.model->ToolOpenFlags[kDeviceViewWindow]);
}

TEST(DeviceViewWindowTest, TheRegisterMapAndItsBitPopup) {
  ViewApp app("map");
  app.PickProcessor("16F877A");
  DeviceViewWindow* w = app.OpenRegisterMap();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->tabs->currentIndex(), 1);
  EXPECT_EQ(w->Frame()->Caption(), "SFR & GPRS");
  QTableWidget* grid = w->registerGrids[0];
  ASSERT_EQ(grid->columnCount(), 8);
  ASSERT_EQ(grid->rowCount(), 129);
  EXPECT_EQ(Text(grid, 0, 7), "Bank 3");
  EXPECT_EQ(Text(grid, 1, 6), "180");
  EXPECT_EQ(Text(grid, 128, 6), "1FF");
  EXPECT_EQ(Text(grid, 0x21, 5), "GPR2");
  EXPECT_EQ(Text(grid, 0x71, 1), "GPR0 Mirror");
  EXPECT_EQ(Text(grid, 8, 5), "-------------");

  // A register's name opens its bits; access 2 reads "W".
  const QPoint porta = Find(grid, "PORTA");
  ASSERT_GE(porta.y(), 0);
  Press(grid, porta.y(), porta.x());
  QTableWidget* box = w->bitPopup;
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->horizontalHeaderItem(0)->text(), "PORTA");
  EXPECT_EQ(box->horizontalHeaderItem(1)->text(), "7");
  EXPECT_EQ(box->horizontalHeaderItem(8)->text(), "0");
  const QStringList rows = PopupColumn(box, 0);
  EXPECT_EQ(rows.front(), "Bit Name");
  EXPECT_EQ(rows[1], "Bit Access");
  EXPECT_GE(rows.size(), 4);
  EXPECT_EQ(rows[2], "Bit Name");
  EXPECT_EQ(rows.back(), "Value");
  EXPECT_EQ(Text(box, 0, 8), "RA0");
  Picture(*app.window, "device_view_register_map_16F877A.png");

  // A right click hides it; a click on an empty cell leaves it; a text that
  // names no register hides it.
  Press(grid, porta.y(), porta.x(), Qt::RightButton);
  EXPECT_FALSE(box->isVisible());
  Press(grid, porta.y(), porta.x());
  ASSERT_TRUE(box->isVisible());
  grid->item(porta.y(), porta.x() + 1)->setText("");
  Press(grid, porta.y(), porta.x() + 1);
  EXPECT_TRUE(box->isVisible());
  Press(grid, 0x21, 5);  // GPR2
  EXPECT_FALSE(box->isVisible());
  // Scrolling hides it.
  Press(grid, porta.y(), porta.x());
  ASSERT_TRUE(box->isVisible());
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 5);
  EXPECT_FALSE(box->isVisible());

  // A name in the last bank's column: the popup ends at the cell's right edge.
  app.model->device.RegisterMap(3, 0x0C, 3).BitAccess = kBitWriteOnly;
  w->FillRegisterMap();
  const QPoint last = Find(grid, "EECON1");
  ASSERT_EQ(last.x(), 7);
  Press(grid, last.y(), last.x());
  ASSERT_TRUE(box->isVisible());
  const QRect cell =
      grid->visualRect(grid->model()->index(last.y(), last.x())).translated(grid->viewport()->pos());
  EXPECT_EQ(box->x() + box->width(), cell.left() + grid->columnWidth(last.x()));
  EXPECT_EQ(box->y(), grid->mapTo(w->tabs, QPoint(0, 0)).y() + cell.top());
  EXPECT_EQ(Text(box, 1, 5), "W");
  // A tab change hides it.
  w->tabs->setCurrentIndex(0);
  EXPECT_FALSE(box->isVisible());
}

TEST(DeviceViewWindowTest, NonMemoryMappedRegistersShowTheirOwnBits) {
  ViewApp app("nmm");
  app.PickProcessor("16F54");
  DeviceViewWindow* w = app.OpenConnections();
  ASSERT_NE(w, nullptr);
  w->tabs->setCurrentIndex(2);
  QTableWidget* grid = w->registerGrids[1];
  ASSERT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(Text(grid, 1, 0), "OPTION_REG");
  EXPECT_EQ(Text(grid, 3, 0), "TRISB");
  EXPECT_EQ(Text(grid, 4, 0), "");
  Press(grid, 1, 0);
  QTableWidget* box = w->bitPopup;
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->horizontalHeaderItem(0)->text(), "OPTION_REG");
  EXPECT_EQ(PopupColumn(box, 0), (QStringList{"Bit Name", "Bit Access", "Value"}));
  EXPECT_EQ(box->x(), 0);
}

TEST(DeviceViewWindowTest, TheMapFollowsACompileAndANewProcessor) {
  ViewApp app("refresh");
  app.PickProcessor("16F877A");
  app.window->ToolbarClick(0);
  editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  basic->editor->SetText("DIM counter AS BYTE\ncounter = .1\n");
  DeviceViewWindow* w = app.OpenRegisterMap();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Find(w->registerGrids[0], "counter").x(), -1);
  app.nextFile = (app.folder / "MAP.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  app.window->ToolbarClick(ui::kBuildAllButton);
  EXPECT_GE(Find(w->registerGrids[0], "counter").x(), 0);

  // Another processor: the map is rebuilt while the window is open.
  w->tabs->setCurrentIndex(0);
  app.PickProcessor("18F452");
  EXPECT_EQ(w->tabs->currentIndex(), 1);
  QTableWidget* grid = w->registerGrids[0];
  ASSERT_EQ(grid->columnCount(), 32);
  EXPECT_EQ(Text(grid, 256, 30), "FFF");
  EXPECT_EQ(Text(grid, 1, 1), "Access Ram");
  EXPECT_EQ(Text(grid, 1, 17), "-------------");
  // The toolbar button brings it to the front.
  EXPECT_EQ(app.OpenRegisterMap(), w);
  EXPECT_EQ(app.window->MdiArea()->activeSubWindow(), w->parentWidget());
  w->parentWidget()->resize(880, 420);
  const QPoint status = Find(grid, "STATUS");
  ASSERT_GE(status.y(), 0);
  Press(grid, status.y(), status.x());
  EXPECT_TRUE(w->bitPopup->isVisible());
  Picture(*app.window, "device_view_register_map_18F452.png");
}

}  // namespace
}  // namespace veldrano::setup
