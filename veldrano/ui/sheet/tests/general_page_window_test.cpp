// The general page in the sheet window on real devices: its rows, the
// configuration words under it with their option list, the vector origins,
// the tuning slider, the overlay buttons; and configuration fields chosen
// there reaching the HEX of a Build all.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/profile_file.h"
#include "tests/simulator/hex_image.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/editor_bridge.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/main/tests/test_support.h"
#include "veldrano/ui/sheet/sheet_windows.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

// Opens the sheet over a device, sends Qt key and mouse events straight to its widgets, and checks
// the grids, the model and the stored files. Open makes a new project and new sheet windows, and
// the fixture's helpers then find rows by their text in whatever `windows` holds, so they need a
// page opened first. Two tests fill `windows` themselves, to use a device file or a page catalogue
// of their own. The build test leaves the fixture aside and follows two configuration choices
// through a main window into the bytes of the HEX.
constexpr int kPropertyLink = 20;

// Sends a press without a release. Characters are typed with key 0 and the character as text,
// while keys such as Down go by their code. Queued events run before it returns, so the caller can
// check the result at once.
void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::processEvents();
}

// `pos` is in the target's own coordinates. For grids and lists the target has to be the viewport,
// because Qt's item views take their mouse events there.
void Press(QWidget* target, QPoint pos) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The last button argument tells what is still held down: the left button during the press,
    // nothing at the release, as Qt reports a real click.
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  QApplication::processEvents();
}

using testing::AppFirst;
using testing::Picture;

// The sheet over a processor of the installed data, in an MDI area of its own.
class GeneralPageWindowTest : public ::testing::Test, AppFirst {
 protected:
  void SetUp() override {
    // Settings go to a scratch folder below this path and not to the user's own. It must be set
    // before a sheet opens; the typed origin test reads its .ini file from here.
    userFolder = testing::ScratchFolder("general_page_window_user");
    ::setenv("XDG_CONFIG_HOME", userFolder.c_str(), 1);
  }

  // Each call replaces the model and the sheet windows, so a sheet reference from an earlier call
  // must not be used afterwards. The services record picture and keypad requests in the fixture's
  // members instead of opening windows.
  PeripheralSheet& Open(const std::string& device, const std::string& pageKey = "genopt",
                        const std::string& caption = "Property", QSize areaSize = {900, 900}) {
    model = sheet::testing::ProjectWith(device);
    area.resize(areaSize);
    // A Qt widget counts as visible only while its ancestors are shown, so the isVisible checks in
    // the tests depend on this.
    area.show();
    SheetWindowServices services;
    services.messages = &boxes;
    services.showPeripheralPicture = [this](const std::string& caption) { pictures.push_back(caption); };
    services.showKeypadWindow = [this] { ++keypadShown; };
    windows = std::make_unique<SheetWindows>(model, VELDRANO_DATA_DIR, sheet::SheetPages());
    windows->Attach(area, services);
    windows->OpenPage(pageKey, caption);
    QApplication::processEvents();
    return *windows->Sheet();
  }

  PeripheralSheet& Sheet() { return *windows->Sheet(); }
  QTableWidget* Config() { return Sheet().ConfigGrid(); }
  // The configuration grid's row (1-based) whose Category is `category`.
  int ConfigRow(const QString& category) {
    for (int r = 0; r < Config()->rowCount(); ++r)
      if (Config()->item(r, 1)->text() == category) return r + 1;
    return 0;
  }
  void ClickConfig(int row) {
    Press(Config()->viewport(), Config()->visualRect(Config()->model()->index(row - 1, 1)).center());
  }
  // Searches the page's rows, which the grid shows in the same order, and returns a 1-based row or
  // 0 if the name is absent. Tests use the 0 to show that a device lacks a row.
  int SheetRow(const std::string& name) {
    for (std::size_t r = 0; r < Sheet().Page().rows.size(); ++r)
      if (Sheet().Page().rows[r].name == name) return static_cast<int>(r) + 1;
    return 0;
  }
  // The name must be on the page: a missing one gives row 0, hence grid index -1, where there is
  // no item to read.
  QString Value(const std::string& name) { return Sheet().Grid()->item(SheetRow(name) - 1, 1)->text(); }
  QPoint ItemCentre(int index) {
    QListWidget* list = Sheet().ConfigList();
    return list->visualItemRect(list->item(index)).center();
  }

  std::filesystem::path userFolder;
  ProjectModel model;
  QMdiArea area;
  MemoryMessageBox boxes;
  std::vector<std::string> pictures;
  int keypadShown = 0;
  // Declared last and so destroyed first, while the model, the area and the message boxes it was
  // given still exist.
  std::unique_ptr<SheetWindows> windows;
};

// In the work area a screen of 800 by 600 leaves, the sheet cannot be three
// times as wide as its longest name: the names and the configuration words'
// categories take the width they need, the values the rest.
TEST_F(GeneralPageWindowTest, OnASmallScreenRowNamesAndCategoriesShowWhole) {
  for (const char* device : {"16F877A", "12F675"}) {
    SCOPED_TRACE(device);
    PeripheralSheet& sheet = Open(device, "genopt", "Property", {620, 400});
    // Checks one column of a grid for cut-off text, measured in the weight it is drawn in: bold
    // for the sheet's names, normal for the categories.
    auto expectWhole = [](const QTableWidget* grid, int column, bool bold) {
      QFont font = grid->font();
      font.setBold(bold);
      const QFontMetrics metrics(font);
      for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, column);
        // A cell spanning several columns has more room than its own column, so comparing it with
        // that width would fail wrongly.
        if (grid->columnSpan(r, column) > 1 || item == nullptr) continue;
        // The 8 extra pixels allow for the cell's margins: text 150 pixels wide needs a column of
        // at least 158.
        EXPECT_LE(metrics.horizontalAdvance(item->text()) + 8, grid->columnWidth(column)) << item->text().toStdString();
      }
    };
    expectWhole(sheet.Grid(), 0, true);
    expectWhole(sheet.ConfigGrid(), 1, false);
    EXPECT_GE(sheet.ConfigGrid()->columnWidth(2), sheet.width() / 4) << "the settings keep room";
    Picture(*sheet.parentWidget(), std::string("general_page_small_") + device + ".png");
    windows->Close();
    QApplication::processEvents();
  }
}

TEST_F(GeneralPageWindowTest, PagesOfRealDevicesWithTheirConfigurationWords) {
  struct Case {
    const char* device;
    int fields;
    const char* firstWord;
    const char* low;
  };
  const Case cases[] = {{"16F877A", 9, "2007", ""}, {"18F452", 29, "300001", "018"}, {"12F675", 7, "2007", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    PeripheralSheet& sheet = Open(c.device);
    EXPECT_EQ(sheet.Grid()->rowCount(), static_cast<int>(sheet.Page().rows.size()));
    EXPECT_EQ(sheet.Grid()->item(0, 1)->text(), QString("Qor") + c.device);
    EXPECT_EQ(Value("Vector_Low_Priority_ISR"), c.low);
    EXPECT_EQ(sheet.Grid()->item(sheet.Grid()->rowCount() - 1, 1)->text(), "Configuration Bits");

    QTableWidget* config = sheet.ConfigGrid();
    ASSERT_TRUE(config->isVisible());
    // One row for each field plus the empty one at the end: 10 rows for the 9 fields of the
    // 16F877A.
    ASSERT_EQ(config->rowCount(), c.fields + 1);
    EXPECT_TRUE(config->item(0, 0)->text().contains(c.firstWord)) << config->item(0, 0)->text().toStdString();
    EXPECT_EQ(config->item(c.fields, 1)->text(), "") << "the final empty row";
    // The hidden columns hold the word and field numbers with which the option list test finds a
    // row's entry in the table.
    EXPECT_TRUE(config->isColumnHidden(3) && config->isColumnHidden(4));
    // Eight rows or more: 2000 twips high; the columns a sixth, a third (or
    // what its longest category needs), the rest.
    EXPECT_EQ(config->height(), controls::TwipsToPixels(2000));
    // On a sheet 600 pixels wide the first column takes 100, the second at least 199, and the last
    // two 500 together within a pixel. A long category therefore takes its extra width from the
    // settings and not from the first column.
    EXPECT_NEAR(config->columnWidth(0), sheet.width() / 6.0, 1);
    EXPECT_GE(config->columnWidth(1), sheet.width() / 3.0 - 1);
    EXPECT_NEAR(config->columnWidth(1) + config->columnWidth(2), sheet.width() * 5 / 6.0, 1);
    EXPECT_GE(config->geometry().top(), sheet.Grid()->geometry().bottom()) << "under the sheet's rows";
    Picture(sheet.parentWidget() ? *sheet.parentWidget() : sheet, std::string("general_page_") + c.device + ".png");

    // Another page hides the configuration words.
    windows->OpenPage("rc5", "RC5 ");
    EXPECT_FALSE(sheet.ConfigGrid()->isVisible());
    windows->Close();
    QApplication::processEvents();
  }
}

TEST_F(GeneralPageWindowTest, OptionListOpensClosesAndStoresByMouseAndKeys) {
  Open("16F877A");
  // A reference into the model, so every check below sees what the sheet has just stored.
  ConfigBitTable& table = model.device.ConfigBitTable;
  QListWidget* list = Sheet().ConfigList();
  const int oscillator = ConfigRow("Oscillator");
  ASSERT_GT(oscillator, 0);
  // The word and field numbers of the row. With 0 as third index they lead to the entry holding
  // the field's current choice: ConfigMark is its number and ConfigVal its text.
  const int w = Config()->item(oscillator - 1, 3)->text().toInt();
  const int f = Config()->item(oscillator - 1, 4)->text().toInt();

  ClickConfig(oscillator);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 4);
  EXPECT_TRUE(list->selectedItems().isEmpty()) << "no option is selected";
  // The two positions have different parents, so the cell's corner is mapped from the grid's
  // viewport to the sheet first. The list must begin level with the clicked row and be as wide as
  // the settings column.
  EXPECT_EQ(list->geometry().top(), Config()->viewport()->mapTo(&Sheet(), Config()->visualRect(
                                        Config()->model()->index(oscillator - 1, 2)).topLeft()).y());
  EXPECT_EQ(list->width(), Config()->columnWidth(2));
  EXPECT_EQ(Sheet().RowName()->text(), "Oscillator");
  ClickConfig(oscillator);  // a second click closes it, a third opens it again
  EXPECT_FALSE(list->isVisible());
  ClickConfig(oscillator);
  ASSERT_TRUE(list->isVisible());
  Picture(*Sheet().parentWidget(), "configuration_list_16F877A.png");

  // A mouse click chooses.
  Press(list->viewport(), ItemCentre(1));
  EXPECT_FALSE(list->isVisible());
  // The stored mark equals the zero-based place in the list: the item at index 1 gives 1.
  EXPECT_EQ(table(w, f, 0).ConfigMark, 1);
  EXPECT_EQ(table(w, f, 0).ConfigVal, "HS - high-speed crystal or resonator");
  EXPECT_EQ(Config()->item(oscillator - 1, 2)->text(), "HS - high-speed crystal or resonator");

  // Down, then a click commits nothing; Enter commits the item selected last.
  ClickConfig(oscillator);
  ASSERT_TRUE(list->isVisible());
  Key(list, Qt::Key_Down);
  Key(list, Qt::Key_Down);
  // Once the arrow keys have been used, a click only moves the selection. The list stays open and
  // the mark stays 1 until Enter stores the item clicked last, number 3.
  Press(list->viewport(), ItemCentre(3));
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(table(w, f, 0).ConfigMark, 1);
  Key(list, Qt::Key_Return, "\r");
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(table(w, f, 0).ConfigMark, 3);
  EXPECT_EQ(table(w, f, 0).ConfigVal, "RC - resistor and capacitor");

  // Escape and scrolling close it without storing.
  ClickConfig(oscillator);
  // Moves the selection off the stored option, so that an Escape which stored it would show up as
  // a changed mark.
  Key(list, Qt::Key_Up);
  Key(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(table(w, f, 0).ConfigMark, 3);
  ClickConfig(oscillator);
  ASSERT_TRUE(list->isVisible());
  // Scrolling moves the row away from under the list, so the list has to close. The click after it
  // must open the list again and not count as the second click that closes it.
  Config()->verticalScrollBar()->setValue(Config()->verticalScrollBar()->maximum());
  EXPECT_FALSE(list->isVisible());
  ClickConfig(oscillator);
  EXPECT_TRUE(list->isVisible()) << "after scrolling the next click opens the list";
  Key(list, Qt::Key_Escape);

  // The pointer over an option shows it whole under the grids.
  ClickConfig(oscillator);
  auto move = [&](QPoint at) {
    // A move with no button held, as when the pointer merely hovers. It is sent to the viewport,
    // whose coordinates ItemCentre returns.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  };
  move(ItemCentre(2));
  EXPECT_EQ(Sheet().RowDescription()->text(), "LP - low-power crystal");
  // Near the bottom edge the pointer is on no option, and the description must be emptied instead
  // of keeping the last text.
  move(QPoint(2, list->viewport()->height() - 2));
  EXPECT_EQ(Sheet().RowDescription()->text(), "");
  Key(list, Qt::Key_Escape);

  // The final empty row only shows its texts.
  Config()->scrollToBottom();
  // Rows are 1-based here, so the row count itself names the last row.
  ClickConfig(Config()->rowCount());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(Sheet().RowName()->text(), "");

  // Enter without a selected option stores nothing.
  ClickConfig(oscillator);
  Key(list, Qt::Key_Return, "\r");
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(table(w, f, 0).ConfigMark, 3);
}

TEST_F(GeneralPageWindowTest, AFewFieldsMakeTheGridAsHighAsItsRows) {
  const std::filesystem::path folder = testing::ScratchFolder("general_page_few_fields");
  // A small device with one configuration word and two fields, which makes three grid rows with
  // the empty one. The project and the sheet windows both read this folder instead of the
  // installed data.
  common::testing::WriteText(folder / "device" / "QorDevice.dev",
                     "MicroProc@16X1\ngpr@127\nnumbanks@1\nsfr@FSR@04@rw\ncfgbits@2007@3FFF\n"
                     "field@A@Alpha\nsetting@1@On\nsetting@0@Off\nfield@B@Beta\nsetting@2@On\nsetting@0@Off\n"
                     "compatibility@True\n");
  model = sheet::testing::ProjectWith("16X1", folder);
  area.resize(900, 900);
  area.show();
  SheetWindowServices services;
  services.messages = &boxes;
  windows = std::make_unique<SheetWindows>(model, folder, sheet::SheetPages());
  windows->Attach(area, services);
  windows->OpenPage("genopt", "Property");
  QApplication::processEvents();
  ASSERT_EQ(Config()->rowCount(), 3);
  // The last row shows whole, and nothing is left below it.
  const QRect last = Config()->visualRect(Config()->model()->index(2, 1));
  // The bottom of a QRect is its last pixel, not the one after it, so a row that just fits ends at
  // the viewport height minus one.
  EXPECT_LE(last.bottom(), Config()->viewport()->height() - 1);
  EXPECT_EQ(Config()->verticalScrollBar()->maximum(), 0);
  EXPECT_LE(Config()->viewport()->height() - last.bottom(), 3);
}

TEST_F(GeneralPageWindowTest, TypedOriginIsWrittenAndShownAgain) {
  Open("16F877A");
  const int high = SheetRow("Vector_High_Priority_ISR");
  Sheet().RowClicked(high);
  QLineEdit* editor = Sheet().TextEditor();
  ASSERT_TRUE(editor->isVisible());
  // Selecting everything first makes the typed characters replace the old origin instead of being
  // added to it.
  editor->selectAll();
  for (QChar ch : QString("1A")) Key(editor, 0, QString(ch));
  Key(editor, Qt::Key_Return, "\r");
  EXPECT_EQ(Value("Vector_High_Priority_ISR"), "1A");
  const std::filesystem::path file = userFolder / "veldrano" / "DEV_ini" / "16F877A.ini";
  // The file is named after the device, and the default is empty, so a missing file or entry fails
  // the check.
  EXPECT_EQ(common::GetProfileString(file, "Org", "Org_High", ""), "1A");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(GeneralPageWindowTest, TuningSliderFollowsTheDevicesBitsAndTheCalibrationChoice) {
  Open("12F675");
  // 100 is above the largest six-bit value, 63. The row must show 00111111, the limit; merely
  // dropping the upper bits would leave 36, or 00100100.
  model.OscSettings.Tune = 100;
  model.Calibration.Enabled = true;
  Sheet().RebuildPage();
  EXPECT_EQ(Value("Frequency Tuning bits"), "00111111");
  Sheet().RowClicked(SheetRow("Frequency Tuning bits"));
  EXPECT_TRUE(Sheet().TuningSlider()->isVisible());
  EXPECT_EQ(Sheet().TuningSlider()->maximum(), 63);
  EXPECT_EQ(Sheet().TuningSlider()->value(), 63);
  EXPECT_FALSE(Sheet().TuningSlider()->isEnabled()) << "the factory calibration is kept";

  windows->Close();
  QApplication::processEvents();
  Open("16F877A");
  EXPECT_EQ(SheetRow("Frequency Tuning bits"), 0) << "no tuning bits, no slider row";
  EXPECT_EQ(SheetRow("Calibration bits"), 0);
}

// The overlay button of a button row, by page.
void ButtonPage(sheet::WizardContext&, sheet::SheetPage& page) {
  sheet::AddSheetRow(page, "Configuration", "Configuration", "", sheet::kButtonRow, page.pageNumber);
}

TEST_F(GeneralPageWindowTest, OverlayButtonsShowThePictureOrTheKeypadWindow) {
  // Static, so the catalogue outlives the fixture's `windows`, which is destroyed only after the
  // test body has ended.
  static const sheet::PageCatalogue pages(
      {{"comparator", 16, ButtonPage}, {"adc", 5, ButtonPage}, {"keypad", 9, ButtonPage}, {"rc5", 17, ButtonPage}},
      {});
  model = sheet::testing::ProjectWith("16F877A");
  SheetWindowServices services;
  services.messages = &boxes;
  services.showPeripheralPicture = [this](const std::string& caption) { pictures.push_back(caption); };
  services.showKeypadWindow = [this] { ++keypadShown; };
  windows = std::make_unique<SheetWindows>(model, VELDRANO_DATA_DIR, pages);
  windows->Attach(area, services);
  area.show();
  const struct {
    const char* key;
    const char* caption;
  } cases[] = {{"comparator", " Comparator "}, {"adc", "A/D converter"}, {"keypad", "Keyboard"}, {"rc5", "RC5 "}};
  for (const auto& c : cases) {
    windows->OpenPage(c.key, c.caption);
    QApplication::processEvents();
    auto* button = qobject_cast<QPushButton*>(Sheet().Grid()->cellWidget(0, 1));
    ASSERT_NE(button, nullptr) << c.key;
    button->click();
  }
  // Captions arrive trimmed and in lower case: " Comparator " becomes "comparator". The keypad
  // page raises the counter instead of asking for a picture, and the rc5 button does neither.
  EXPECT_EQ(pictures, (std::vector<std::string>{"comparator", "a/d converter"}));
  EXPECT_EQ(keypadShown, 1);
}

TEST(GeneralPageBuildTest, ConfigurationChosenOnTheSheetReachesTheHex) {
  struct Case {
    const char* device;
    const char* oscillatorField;
    const char* oscillatorSetting;
    const char* watchdogField;
    const char* watchdogSetting;
    uint32_t oscillatorAddress;  // byte address in the HEX
    uint8_t oscillatorMask;
    uint8_t oscillatorBits;
    uint32_t watchdogAddress;
    uint8_t watchdogMask;
    uint8_t watchdogBits;
  };
  // The 16F877A numbers its program memory in words and the HEX in bytes, so word 0x2007 is found
  // at 0x400E. Both its fields share that byte: mask 0x03 picks out the oscillator and 0x04 the
  // watchdog. The 18F452 already counts in bytes and keeps the two fields in separate ones.
  const Case cases[] = {
      {"16F877A", "Oscillator", "HS - high-speed crystal or resonator", "Watchdog Timer", "Enabled", 0x2007 * 2, 0x03,
       0x02, 0x2007 * 2, 0x04, 0x04},
      {"18F452", "Oscillator", "HS - high-speed crystal or resonator", "Watchdog Timer", "Enabled", 0x300001, 0x07,
       0x02, 0x300003, 0x01, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    testing::SheetMainWindow app("general_page_build", true);
    ASSERT_TRUE(app.NewSavedProject(c.device, "CONFIG.MPT"));

    app.window->LinkClick(kPropertyLink);
    PeripheralSheet* sheet = app.sheets->Sheet();
    ASSERT_NE(sheet, nullptr);
    QTableWidget* config = sheet->ConfigGrid();
    // Finds the field by category, opens its list and clicks the setting. A failed ASSERT leaves
    // only this lambda, not the test, so the steps after it still run.
    auto choose = [&](const char* field, const char* setting) {
      for (int r = 0; r < config->rowCount(); ++r) {
        if (config->item(r, 1)->text() != field) continue;
        // Called directly with a 1-based row and not through a mouse event, so a field further
        // down needs no scrolling into view.
        sheet->ConfigRowClicked(r + 1);
        QListWidget* list = sheet->ConfigList();
        const QList<QListWidgetItem*> found = list->findItems(setting, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << setting;
        Press(list->viewport(), list->visualItemRect(found[0]).center());
        EXPECT_EQ(config->item(r, 2)->text(), setting);
        return;
      }
      ADD_FAILURE() << "no field " << field;
    };
    choose(c.oscillatorField, c.oscillatorSetting);
    choose(c.watchdogField, c.watchdogSetting);
    ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);

    app.BuildAllCleanly();
    ASSERT_TRUE(std::filesystem::exists(app.folder / "CONFIG.HEX"));
    const qorsim::HexImage hex = qorsim::LoadHexFile(app.folder / "CONFIG.HEX");
    // Checked first because at() throws when the address is absent from the image.
    ASSERT_TRUE(hex.bytes.count(c.oscillatorAddress));
    ASSERT_TRUE(hex.bytes.count(c.watchdogAddress));
    // Only the masked bits are compared, so the other fields sharing the byte may have any value.
    EXPECT_EQ(hex.bytes.at(c.oscillatorAddress) & c.oscillatorMask, c.oscillatorBits);
    EXPECT_EQ(hex.bytes.at(c.watchdogAddress) & c.watchdogMask, c.watchdogBits);
  }
}

}  // namespace
}  // namespace veldrano::ui
