// The peripheral sheet window on a test page with one row per editor key.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/editors/text_editor.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/sheet/sheet_windows.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using sheet::AddSheetRow;
using sheet::SheetPage;
using sheet::WizardContext;

// Rows of the test page, by grid row.
enum TestRow {
  kHeader = 1, kText, kOscillator, kMode, kAnalogPins, kTuning, kRxPin, kButton, kSection, kPauseMin, kRowCount = kPauseMin
};

void TestBranch(WizardContext& c, SheetPage& page) {
  sheet::AddHeaderRow(page, "Test page", "All the editors", 3);
  AddSheetRow(page, "Array size", c.model.LcdLineAddress[0], "A typed number", sheet::kTextEditor, 3);
  AddSheetRow(page, sheet::kOscillatorRow, c.model.OscillatorHz, "Oscillator frequency", sheet::kTextEditor, 3);
  AddSheetRow(page, "Mode", std::to_string(c.model.SSp.SSPmode), "SSP mode", "sspmode", 3);
  AddSheetRow(page, "Analog pins", "", "A check list", "listw", 3);
  sheet::SetUpTuningSlider(c);
  AddSheetRow(page, "Frequency Tuning bits", "", "The slider", sheet::kSliderEditor, 3);
  AddSheetRow(page, "Rx pin", "PORTB,3", "A pin", "porte07", 3);
  AddSheetRow(page, "Configuration", "Configuration", "A button row", sheet::kButtonRow, 3);
  AddSheetRow(page, "Section", "", "", sheet::kSectionRow, 3);
  AddSheetRow(page, "PAUSE Min=", "1 uS", "Read only", "", 3);
}

const sheet::PageCatalogue& TestPages() {
  static const sheet::PageCatalogue pages(
      {{"test", 3, TestBranch}, {"genopt", 3}},
      {
          {"Array size", [](WizardContext& c, const sheet::StoreArgs& a) { c.model.LcdLineAddress[0] = a.valueText; }},
          {"Mode", [](WizardContext& c, const sheet::StoreArgs& a) {
             c.model.SSp.SSPmode = static_cast<int16_t>(a.listIndex - 1);
           }},
      });
  return pages;
}

class FakeKeypad final : public KeypadDock {
 public:
  void DockAt(const QPoint& topLeft, int width) override { docks.push_back(QRect(topLeft, QSize(width, 1))); }
  void Close() override { ++closes; }
  std::vector<QRect> docks;
  int closes = 0;
};

void Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

void Type(QLineEdit* editor, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &press);
  }
}

using testing::AppFirst;
using testing::Picture;

class SheetWindowTest : public ::testing::Test, AppFirst {
 protected:
  SheetWindowTest() : model(sheet::testing::ProjectWith("16F877A")) { Open(); }

  void Open() {
    area.resize(900, 700);
    area.show();
    area.activateWindow();
    SheetWindowServices services;
    services.messages = &boxes;
    services.refreshBuildSummary = [this] { ++summaries; };
    services.keypad = &keypad;
    windows = std::make_unique<SheetWindows>(model, VELDRANO_DATA_DIR, TestPages());
    windows->Attach(area, services);
    windows->OpenPage("test", "Test");
    QApplication::processEvents();
  }

  PeripheralSheet& Sheet() { return *windows->Sheet(); }
  QWidget* Cells() { return Sheet().Grid()->viewport(); }
  QPoint CellCentre(int row, int column = 1) {
    return Sheet().Grid()->visualRect(Sheet().Grid()->model()->index(row - 1, column)).center();
  }
  // A real click gives the grid the focus first, which an open editor loses.
  void Click(int row, Qt::MouseButton button = Qt::LeftButton) {
    Sheet().Grid()->setFocus(Qt::MouseFocusReason);
    Mouse(Cells(), QEvent::MouseButtonPress, CellCentre(row), button);
    Mouse(Cells(), QEvent::MouseButtonRelease, CellCentre(row), button);
    QApplication::processEvents();
  }
  void DoubleClick(int row) {
    Click(row);
    Mouse(Cells(), QEvent::MouseButtonDblClick, CellCentre(row));
    Mouse(Cells(), QEvent::MouseButtonRelease, CellCentre(row));
    QApplication::processEvents();
  }
  bool Bold(int row) { return Sheet().Grid()->item(row - 1, 0)->font().bold(); }
  // The editor lies over the Value cell of `row`.
  bool OverValueCell(QWidget* editor, int row) {
    const QRect cell = Sheet().ValueCellRect(row);
    return editor->isVisible() && editor->geometry().top() == cell.top() && editor->geometry().left() == cell.left();
  }

  ProjectModel model;
  QMdiArea area;
  MemoryMessageBox boxes;
  FakeKeypad keypad;
  int summaries = 0;
  std::unique_ptr<SheetWindows> windows;
};

TEST_F(SheetWindowTest, AClickMarksTheRowAndPlacesTheEditorOfItsKey) {
  EXPECT_TRUE(model.ToolOpenFlags[30]);
  EXPECT_EQ(Sheet().Grid()->rowCount(), kRowCount);
  EXPECT_EQ(Sheet().Title(), "Test");

  Click(kText);
  EXPECT_TRUE(Bold(kText));
  EXPECT_EQ(Sheet().MarkedRow(), kText);
  EXPECT_TRUE(OverValueCell(Sheet().TextEditor(), kText));
  EXPECT_TRUE(Sheet().TextEditor()->hasFocus()) << "the caret shows before any key";
  EXPECT_EQ(Sheet().TextEditor()->text(), QString::fromStdString(model.LcdLineAddress[0]));
  EXPECT_EQ(Sheet().RowName()->text(), "Array size");
  EXPECT_EQ(Sheet().RowDescription()->text(), "A typed number");

  Click(kMode);
  EXPECT_FALSE(Bold(kText));
  EXPECT_TRUE(Bold(kMode));
  EXPECT_FALSE(Sheet().TextEditor()->isVisible());
  const QRect cell = Sheet().ValueCellRect(kMode);
  EXPECT_TRUE(Sheet().ChoiceButton()->isVisible());
  EXPECT_EQ(Sheet().ChoiceButton()->geometry().right(), cell.right());
  EXPECT_EQ(Sheet().ChoiceButton()->geometry().top(), cell.top());

  Click(kPauseMin);  // read-only: nothing opens
  EXPECT_FALSE(Sheet().ChoiceButton()->isVisible());
  EXPECT_FALSE(Sheet().TextEditor()->isVisible());

  model.OscSettings.Tune = 5;
  Click(kTuning);
  EXPECT_TRUE(OverValueCell(Sheet().TextEditor(), kTuning));
  EXPECT_TRUE(Sheet().TextEditor()->isReadOnly());
  EXPECT_EQ(Sheet().TextEditor()->text(), "00000101");
  EXPECT_TRUE(Sheet().TuningSlider()->isVisible());
  EXPECT_EQ(Sheet().TuningSlider()->geometry().left(), Sheet().TextEditor()->geometry().right() + 1);
  Picture(Sheet(), "sheet_slider.png");

  // A page build keeps the marked row's index but not its bold mark.
  Sheet().RebuildPage();
  EXPECT_FALSE(Bold(kTuning));
  EXPECT_FALSE(Sheet().TuningSlider()->isVisible());
}

TEST_F(SheetWindowTest, EnterStoresEscAndLeavingStoreNothing) {
  model.LcdLineAddress[0] = "7";
  Sheet().RebuildPage();
  Click(kText);
  QLineEdit* editor = Sheet().TextEditor();
  editor->selectAll();
  Type(editor, "4x2");
  EXPECT_EQ(editor->text(), "42");  // the letter is refused
  Key(editor, Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(model.LcdLineAddress[0], "7");

  Click(kText);
  editor->selectAll();
  Type(editor, "42");
  Key(editor, Qt::Key_Return, "\r");
  EXPECT_EQ(model.LcdLineAddress[0], "42");
  EXPECT_EQ(Sheet().Grid()->item(kText - 1, 1)->text(), "42");
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(summaries, 1);

  // The oscillator is stored while it is typed; Esc does not undo it.
  Click(kOscillator);
  editor->selectAll();
  Type(editor, "20000000");
  EXPECT_EQ(model.OscillatorHz, "20000000");
  EXPECT_EQ(Sheet().Grid()->item(kPauseMin - 1, 1)->text(), "0.2 uS");
  Key(editor, Qt::Key_Escape);
  EXPECT_EQ(model.OscillatorHz, "20000000");

  // Leaving the editor stores nothing, but keeps a frequency typed on the way.
  Click(kText);
  editor->selectAll();
  Type(editor, "99");
  Click(kMode);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(model.LcdLineAddress[0], "42");
  Click(kOscillator);
  editor->clear();  // cleared, it stays empty for the build to refuse
  EXPECT_EQ(editor->text(), "");
  EXPECT_EQ(model.OscillatorHz, "");
  editor->selectAll();
  Type(editor, "8000000");
  Picture(Sheet(), "sheet_text_editor.png");
  Click(kMode);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(model.OscillatorHz, "8000000");
  EXPECT_EQ(Sheet().Grid()->item(kPauseMin - 1, 1)->text(), "0.5 uS");
}

TEST_F(SheetWindowTest, ADoubleClickOpensTheListAndReservedStoresNothing) {
  model.SSp.SSPmode = 3;
  DoubleClick(kMode);
  QTreeWidget* list = Sheet().ChoiceList();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->topLevelItemCount(), 16);
  EXPECT_EQ(list->geometry().top(), Sheet().ValueCellRect(kMode).top());
  Picture(Sheet(), "sheet_choice_list.png");

  QTreeWidgetItem* reserved = list->topLevelItem(9);
  ASSERT_EQ(reserved->text(0), "Reserved");
  list->setCurrentItem(reserved);
  emit list->itemClicked(reserved, 0);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.SSp.SSPmode, 3);

  DoubleClick(kMode);
  list->setCurrentItem(list->topLevelItem(8));
  emit list->itemClicked(list->topLevelItem(8), 0);
  EXPECT_EQ(model.SSp.SSPmode, 8);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(Sheet().Grid()->item(kMode - 1, 1)->text(), "8");

  DoubleClick(kMode);
  ASSERT_TRUE(list->isVisible());
  Key(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.SSp.SSPmode, 8);
}

TEST_F(SheetWindowTest, ARightClickOnAPinRowShowsItsDirection) {
  model.PinDirection[1][3] = 1;
  Click(kRxPin, Qt::RightButton);
  QPushButton* toggle = Sheet().PinToggle();
  ASSERT_TRUE(toggle->isVisible());
  EXPECT_EQ(toggle->text(), "PORTB,3 Input ");
  EXPECT_TRUE(toggle->styleSheet().contains("#ff0000"));
  EXPECT_EQ(toggle->geometry().left(), Sheet().ValueCellRect(kRxPin).left());

  Mouse(toggle, QEvent::MouseButtonPress, {3, 3});
  EXPECT_EQ(model.PinDirection[1][3], 0);
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_EQ(toggle->text(), "PORTB,3 Output");

  Click(kRxPin, Qt::RightButton);  // a second right click hides it
  EXPECT_FALSE(toggle->isVisible());
  Click(kText, Qt::RightButton);  // not a pin
  EXPECT_FALSE(toggle->isVisible());

  // The toggle leaves room for the row's own choice button; the button of
  // another row goes.
  Click(kRxPin);
  ASSERT_TRUE(Sheet().ChoiceButton()->isVisible());
  Click(kRxPin, Qt::RightButton);
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_TRUE(Sheet().ChoiceButton()->isVisible());
  EXPECT_LE(toggle->geometry().right(), Sheet().ChoiceButton()->geometry().left());
  Picture(Sheet(), "sheet_pin_toggle.png");
  Click(kMode);
  EXPECT_FALSE(toggle->isVisible());  // a left click hides it
  Click(kRxPin, Qt::RightButton);
  EXPECT_FALSE(Sheet().ChoiceButton()->isVisible());
}

TEST_F(SheetWindowTest, TheKeypadWindowDocksUnderTheSheetAndClosesWithIt) {
  model.ToolOpenFlags[5] = true;
  Sheet().Activated();
  ASSERT_FALSE(keypad.docks.empty());
  EXPECT_EQ(keypad.docks.back().left(), Sheet().parentWidget()->x());
  EXPECT_EQ(keypad.docks.back().width(), Sheet().parentWidget()->width());
  Click(kText);  // a click on the grid closes it
  EXPECT_EQ(keypad.closes, 1);
  windows->Close();
  QApplication::processEvents();
  EXPECT_EQ(keypad.closes, 2);
  EXPECT_FALSE(model.ToolOpenFlags[30]);
  EXPECT_EQ(windows->Sheet(), nullptr);
}

TEST_F(SheetWindowTest, TheWindowFitsItsRowsAndWidensBothColumns) {
  PeripheralSheet& sheet = Sheet();
  QTableWidget* grid = sheet.Grid();
  // Every row is shown: the last row ends inside the grid.
  EXPECT_LE(sheet.ValueCellRect(kRowCount).bottom(), grid->geometry().bottom());
  EXPECT_EQ(grid->columnWidth(0), static_cast<int>(std::lround(sheet.width() / 3.0)));
  const int fitted = sheet.height();
  Click(kText);  // a resize closes the open editor
  ASSERT_TRUE(sheet.TextEditor()->isVisible());
  sheet.parentWidget()->resize(sheet.parentWidget()->width() + 150, sheet.parentWidget()->height() + 200);
  QApplication::processEvents();
  EXPECT_EQ(grid->columnWidth(0), static_cast<int>(std::lround(sheet.width() / 3.0)));
  EXPECT_LE(sheet.ValueCellRect(kRowCount).bottom(), grid->geometry().bottom());
  EXPECT_EQ(sheet.height(), fitted);  // the height follows the rows, the width the user
  EXPECT_FALSE(sheet.TextEditor()->isVisible());
}

TEST_F(SheetWindowTest, TheBottomEdgeDragsBetweenThreeRowsAndAllRows) {
  PeripheralSheet& sheet = Sheet();
  QWidget* frame = sheet.parentWidget();
  const int fitted = sheet.height();
  QWidget* bottomEdge = nullptr;
  for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->cursor().shape() == Qt::SizeVerCursor && child->y() > frame->height() / 2) bottomEdge = child;
  }
  ASSERT_NE(bottomEdge, nullptr);
  auto drag = [&](int dy) {
    const QPoint at(bottomEdge->width() / 2, bottomEdge->height() / 2);
    Mouse(bottomEdge, QEvent::MouseButtonPress, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, dy)), bottomEdge->mapToGlobal(QPointF(at + QPoint(0, dy))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bottomEdge, &move);
    Mouse(bottomEdge, QEvent::MouseButtonRelease, at + QPoint(0, dy));
    QApplication::processEvents();
  };
  const int row = sheet.Grid()->rowHeight(0);
  drag(-2 * row);
  EXPECT_EQ(sheet.height(), fitted - 2 * row);
  EXPECT_GT(sheet.ValueCellRect(kRowCount).bottom(), sheet.Grid()->geometry().bottom());  // the grid scrolls
  drag(-100 * row);  // three rows stay
  EXPECT_GE(sheet.Grid()->height(), sheet.Grid()->horizontalHeader()->height() + 3 * row);
  EXPECT_LT(sheet.height(), fitted - 2 * row);
  drag(200 * row);  // never taller than the rows
  EXPECT_EQ(sheet.height(), fitted);
  drag(-2 * row);
  windows->OpenPage("test", "Test");  // a page build fits the rows again
  QApplication::processEvents();
  EXPECT_EQ(sheet.height(), fitted);
}

TEST(SheetSliderTest, TheSliderStoresTheTuningValue) {
  testing::App();
  ProjectModel model = sheet::testing::ProjectWithDevice(
      "tuning", "sfr@OSCTUNE@0F@TUN0@TUN1@TUN2@TUN3@TUN4@TUN5@TUN6@TUN7@rw\n");
  model.Calibration.Enabled = true;
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  MemoryMessageBox boxes;
  SheetWindows windows(model, VELDRANO_DATA_DIR, TestPages());
  SheetWindowServices services;
  services.messages = &boxes;
  windows.Attach(area, services);
  windows.OpenPage("test", "Test");
  PeripheralSheet& sheet = *windows.Sheet();
  sheet.RowClicked(kTuning);
  ASSERT_TRUE(sheet.TuningSlider()->isVisible());
  EXPECT_EQ(sheet.TuningSlider()->maximum(), 255);
  EXPECT_TRUE(sheet.TuningSlider()->isEnabled());
  sheet.TuningSlider()->setValue(200);
  EXPECT_EQ(model.OscSettings.Tune, 200);
  EXPECT_EQ(sheet.TextEditor()->text(), "11001000");

  // Dragging the thumb shows the position; letting it go stores it.
  sheet.TuningSlider()->setSliderDown(true);
  sheet.TuningSlider()->setSliderPosition(100);
  EXPECT_EQ(sheet.TextEditor()->text(), "01100100");
  EXPECT_EQ(model.OscSettings.Tune, 200);
  sheet.TuningSlider()->setSliderDown(false);
  EXPECT_EQ(model.OscSettings.Tune, 100);
  EXPECT_EQ(sheet.Grid()->item(kTuning - 1, 1)->text(), "");  // the Value cell waits for Enter
}

}  // namespace
}  // namespace veldrano::ui
