// The USART, MSSP and USB pages in the sheet window on real devices, and a
// new user's way through the sheet: the oscillator and the baud rate chosen
// there, saved into the project's settings file and set up by Build all.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "veldrano/compiler/skeleton/usart_setup.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/sheet/sheet_windows.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using testing::Choose;
using testing::PressKey;
using testing::Type;
using testing::SheetRowOf;
using testing::SheetValueOf;

constexpr int kUsartLink = 0;
constexpr int kPropertyLink = 20;

using testing::Picture;

class CommPagesWindowTest : public ::testing::Test, public testing::SheetInArea {
 protected:
  CommPagesWindowTest() {
    services.showNotice = [this](int n) { notices.push_back(n); };
    prepare = [](ProjectModel& m) {
      ResetUsbSettings(m);
      m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
    };
  }

  std::vector<int> notices;
};

TEST_F(CommPagesWindowTest, EachPageOnThreeDevices) {
  struct Page {
    const char* key;
    const char* caption;
  };
  const Page pages[] = {{"rs232", "RS232"}, {"mssp", "MSSP"}, {"usb", "USB"}};
  struct Case {
    const char* device;
    int rows[3];  // USART, MSSP, USB
  };
  const Case cases[] = {{"16F877A", {6, 19, 2}}, {"12F675", {5, 9, 2}}, {"18F4550", {6, 19, 18}}};
  for (const Case& c : cases) {
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(std::string(c.device) + " " + pages[p].key);
      PeripheralSheet& sheet = Open(c.device, pages[p].key, pages[p].caption);
      EXPECT_EQ(sheet.Grid()->rowCount(), c.rows[p]);
      EXPECT_EQ(static_cast<int>(sheet.Page().rows.size()), c.rows[p]);
      Picture(*sheet.parentWidget(), std::string(pages[p].key) + "_page_" + c.device + ".png");
    }
  }
}

// A pin row of the LCD and USART pages from the keyboard: a pin typed into
// its open list (Backspace takes a letter back) heads the list, its item
// highlighted, and Enter takes it;
// Enter takes the item the arrow keys reached; a pin the chip lacks is
// refused with a message, the list stays open, and Esc leaves the row's pin.
TEST_F(CommPagesWindowTest, APinRowTakesATypedPinAndEnter) {
  const struct {
    const char* page;
    const char* caption;
    const char* row;
    std::function<std::string(const ProjectModel&)> stored;
  } cases[] = {
      {"lcd", "LCD", "RS", [](const ProjectModel& m) { return m.PinAssignment[0]; }},
      {"rs232", "RS232", "Tx pin", [](const ProjectModel& m) { return m.Rs232Settings.Cob2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    PeripheralSheet& sheet = Open("16F84A", c.page, c.caption);
    QTreeWidget* list = sheet.ChoiceList();
    const auto openList = [&] {
      sheet.RowClicked(SheetRowOf(sheet, c.row));
      sheet.OpenChoiceList();
      ASSERT_TRUE(list->isVisible());
    };
    const auto type = [&](const QString& text) {
      for (QChar ch : text) PressKey(list, 0, QString(ch));
    };

    openList();
    EXPECT_TRUE(list->isHeaderHidden());
    type("portb,39");
    PressKey(list, Qt::Key_Backspace);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(0), "portb,3");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), "PORTB,3");
    Picture(*sheet.parentWidget(), std::string(c.page) + "_pin_typed_16F84A.png");
    PressKey(list, Qt::Key_Return, "\r");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(c.stored(model), "PORTB,3");
    EXPECT_EQ(SheetValueOf(sheet, c.row), "PORTB,3");
    EXPECT_TRUE(list->isHeaderHidden());

    openList();
    PressKey(list, Qt::Key_Down);
    PressKey(list, Qt::Key_Down);
    ASSERT_NE(list->currentItem(), nullptr);
    const QString reached = list->currentItem()->text(0);
    PressKey(list, Qt::Key_Return, "\r");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(c.stored(model), reached.toStdString());
    EXPECT_EQ(SheetValueOf(sheet, c.row), reached);
    EXPECT_TRUE(boxes.shown.empty());

    openList();
    type("PORTC,0");
    PressKey(list, Qt::Key_Return, "\r");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "PORTC,0 is no pin of the 16F84A: pick one from the list.");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->headerItem()->text(0), "PORTC,0");
    EXPECT_EQ(c.stored(model), reached.toStdString());
    Picture(*sheet.parentWidget(), std::string(c.page) + "_pin_refused_16F84A.png");
    PressKey(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(SheetValueOf(sheet, c.row), reached);
    EXPECT_EQ(c.stored(model), reached.toStdString());
    boxes.shown.clear();

    // A resize of the window closes the list as well, typed text and all.
    openList();
    type("PORTB,1");
    sheet.parentWidget()->resize(sheet.parentWidget()->size() + QSize(20, 0));
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(SheetValueOf(sheet, c.row), reached);
    openList();
    EXPECT_TRUE(list->isHeaderHidden()) << "typed before";
  }
}

// Typed as on a keyboard: each capital with Shift pressed before it (a key
// of its own, with no text) and let go after it.
void TypeWithShift(QWidget* list, const QString& text) {
  for (QChar ch : text) {
    const bool capital = ch.isUpper();
    const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
    if (capital) {
      QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
      QApplication::sendEvent(list, &shift);
    }
    QKeyEvent press(QEvent::KeyPress, key, capital ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
    QApplication::sendEvent(list, &press);
    if (capital) {
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
      QApplication::sendEvent(list, &release);
    }
    QApplication::processEvents();
  }
}

// A pin typed in capitals, in small letters or mixed, with Shift pressed for
// each capital, heads the list as typed and Enter takes the pin it names; the
// start of a pin's name and Enter takes the item it marks. The LCD and USART
// pages of a 16F84A.
TEST_F(CommPagesWindowTest, APinTypedInCapitalsOrNotAndEnter) {
  const struct {
    const char* page;
    const char* caption;
    const char* row;
    std::function<std::string(const ProjectModel&)> stored;
  } pages[] = {
      {"lcd", "LCD", "RS", [](const ProjectModel& m) { return m.PinAssignment[0]; }},
      {"rs232", "RS232", "Tx pin", [](const ProjectModel& m) { return m.Rs232Settings.Cob2; }},
  };
  const struct {
    const char* typed;
    const char* taken;
  } cells[] = {{"PORTA,1", "PORTA,1"}, {"porta,1", "PORTA,1"}, {"PortA,1", "PORTA,1"}, {"PORTB,", "PORTB,0"}};
  for (const auto& page : pages) {
    for (const auto& cell : cells) {
      SCOPED_TRACE(std::string(page.page) + ": " + cell.typed);
      PeripheralSheet& sheet = Open("16F84A", page.page, page.caption);
      QTreeWidget* list = sheet.ChoiceList();
      ASSERT_NE(page.stored(model), cell.taken) << "the row's pin before";
      sheet.RowClicked(SheetRowOf(sheet, page.row));
      sheet.OpenChoiceList();
      ASSERT_TRUE(list->isVisible());
      TypeWithShift(list, cell.typed);
      EXPECT_EQ(list->headerItem()->text(0), cell.typed);
      ASSERT_NE(list->currentItem(), nullptr);
      EXPECT_TRUE(list->currentItem()->text(0).startsWith(QString(cell.typed).toUpper()));
      PressKey(list, Qt::Key_Return, "\r");
      EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
      boxes.shown.clear();
      EXPECT_FALSE(list->isVisible());
      EXPECT_EQ(page.stored(model), cell.taken);
      EXPECT_EQ(SheetValueOf(sheet, page.row), cell.taken);
    }
  }
}

// The baud-rate list is no pin list: a typed digit moves its selection and
// heads nothing; Enter takes the item marked, as in a pin list, and shows it
// with its error; Esc takes nothing.
TEST_F(CommPagesWindowTest, TheBaudRateListTakesNoTypedTextAndEnterTakesTheMarkedRate) {
  PeripheralSheet& sheet = Open("16F877A", "rs232", "RS232");
  QTreeWidget* list = sheet.ChoiceList();
  const auto openList = [&] {
    sheet.RowClicked(SheetRowOf(sheet, "Baud rate"));
    sheet.OpenChoiceList();
    ASSERT_TRUE(list->isVisible());
  };
  ASSERT_EQ(model.Rs232Settings.Cob3, "9600");
  openList();
  PressKey(list, Qt::Key_1, "1");
  EXPECT_TRUE(list->isHeaderHidden());
  ASSERT_NE(list->currentItem(), nullptr);
  const QString marked = list->currentItem()->text(0);
  EXPECT_EQ(marked.left(1), "1");
  PressKey(list, Qt::Key_Return, "\r");
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.Rs232Settings.Cob3, marked.toStdString());
  EXPECT_EQ(SheetValueOf(sheet, "Baud rate"), marked);
  EXPECT_TRUE(boxes.shown.empty());

  openList();
  PressKey(list, Qt::Key_Down);
  ASSERT_NE(list->currentItem(), nullptr);
  PressKey(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(model.Rs232Settings.Cob3, marked.toStdString());
  Choose(sheet, "Baud rate", "19200");
  EXPECT_EQ(model.Rs232Settings.Cob3, "19200");
}

TEST_F(CommPagesWindowTest, TheErrorRowIsReadOnlyAndFollowsTheChosenRate) {
  PeripheralSheet& sheet = Open("16F877A", "rs232", "RS232");
  const int error = SheetRowOf(sheet, "Error %");
  ASSERT_EQ(error, 6);
  sheet.RowClicked(error);
  EXPECT_FALSE(sheet.TextEditor()->isVisible());
  EXPECT_FALSE(sheet.ChoiceButton()->isVisible());
  EXPECT_EQ(sheet.Grid()->item(error - 1, 1)->background().color(), QColor(0xC0, 0xC0, 0xFF));

  Choose(sheet, "Baud rate", "153600");
  EXPECT_EQ(model.Rs232Settings.Cob3, "153600");
  EXPECT_EQ(SheetValueOf(sheet, "Error %"), "18.62");
  Choose(sheet, "Baud rate", "300");
  EXPECT_EQ(SheetValueOf(sheet, "Error %"), "0.16");
  model.OscillatorHz = "20000000";
  Choose(sheet, "Baud rate", "300");
  EXPECT_EQ(SheetValueOf(sheet, "Error %"), "100") << "no divider fits";
}

TEST_F(CommPagesWindowTest, UsbRowsTakeTypedTextAndClampNumbers) {
  PeripheralSheet& sheet = Open("18F4550", "usb", "USB");
  EXPECT_EQ(SheetValueOf(sheet, "Serial Number"), "QOR18F4550");
  Type(sheet, "Company Name", "Acme Ltd.");
  EXPECT_EQ(model.UsbSettings.Company_name, "Acme Ltd.");
  Type(sheet, "Vendor ID", "70000");
  EXPECT_EQ(SheetValueOf(sheet, "Vendor ID"), "65535");
  Type(sheet, "Buffer Input", "100");
  EXPECT_EQ(SheetValueOf(sheet, "Buffer Input"), "64");
  EXPECT_EQ(model.UsbSettings.BufferInput[1], 64);
  Type(sheet, "Product Name", "a@b");
  EXPECT_EQ(boxes.shown.size(), 1u) << "the settings file cannot hold an @";
  EXPECT_EQ(model.UsbSettings.Product_name, "Veldrano Human Interface Device");

  model.AnyInterruptEnabled = true;
  Choose(sheet, "Enabled", "True");
  EXPECT_TRUE(model.UsbSettings.Enabled);
  EXPECT_EQ(notices, std::vector<int>{524});
  Picture(*sheet.parentWidget(), "usb_page_typed_18F4550.png");
}

TEST_F(CommPagesWindowTest, MsspCodeBeyondAByteShowsTheStandardCode) {
  PeripheralSheet& sheet = Open("16F877A", "mssp", "MSSP");
  Type(sheet, "WREN", "300");
  EXPECT_EQ(SheetValueOf(sheet, "WREN"), "6");
  EXPECT_EQ(model.SSp.WREN, 6);
  Choose(sheet, "Address <=", sheet::ChoiceText(sheet.Context(), 1, "memkbit").c_str());
  EXPECT_EQ(model.SSp.IC28Bit, 1);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new user: a project, the oscillator on the general page, the USART on
// its page, the sheet closed, the project saved and built.
TEST(CommPagesFlowTest, OscillatorAndBaudRateReachTheSettingsFileAndTheStartUpCode) {
  testing::SheetMainWindow app("comm_pages_flow", true);
  app.PickProcessor("16F877A");
  app.window->LoadNewDoc();
  app.editors->OpenBasicEditorWindow()->editor->SetText("DIM level AS BYTE\r\nlevel = .3\r\n");
  app.nextFile = (app.folder / "SERIAL.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);

  app.window->LinkClick(kPropertyLink);
  PeripheralSheet* sheet = app.sheets->Sheet();
  ASSERT_NE(sheet, nullptr);
  Type(*sheet, "Oscillator: Hz", "20000000");
  EXPECT_EQ(app.model->OscillatorHz, "20000000");

  app.window->LinkClick(kUsartLink);
  ASSERT_EQ(app.sheets->Sheet(), sheet);
  EXPECT_EQ(sheet->Context().currentPageKey, "rs232");
  Choose(*sheet, "Tx pin", "PORTC,6");
  Choose(*sheet, "Rx pin", "PORTC,7");
  Choose(*sheet, "Enabled", "True");
  Choose(*sheet, "Baud rate", "19200");
  EXPECT_TRUE(SheetValueOf(*sheet, "Error %").startsWith("0.16")) << SheetValueOf(*sheet, "Error %").toStdString();
  Picture(*sheet->parentWidget(), "usart_page_new_user_16F877A.png");
  app.sheets->Close();
  QApplication::processEvents();
  EXPECT_EQ(app.sheets->Sheet(), nullptr);

  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  const std::string settings = FileText(app.folder / "SERIAL.MPT.vdk");
  EXPECT_NE(settings.find("20000000"), std::string::npos) << settings;
  EXPECT_NE(settings.find("19200"), std::string::npos) << settings;
  EXPECT_NE(settings.find("PORTC,6"), std::string::npos) << settings;

  app.BuildAllCleanly();
  const std::string assembly = FileText(app.folder / "SERIAL.ASM");
  const auto plan = compiler::PlanUsartBaud(20e6, 19200);
  ASSERT_TRUE(plan.has_value());
  char expected[64];
  std::snprintf(expected, sizeof expected, "movlw   0X%02X\r\n        movwf   SPBRG", plan->value);
  EXPECT_NE(assembly.find(expected), std::string::npos) << assembly.substr(0, 3000);
  EXPECT_EQ(plan->value, 64);
  EXPECT_TRUE(std::filesystem::exists(app.folder / "SERIAL.HEX"));
}

// On chips without the module the MSSP page only shows: opened and closed it
// changes nothing, and leaving the project asks nothing.
TEST(CommPagesFlowTest, TheMsspPageWithoutTheModuleIsNoChange) {
  constexpr int kMsspLink = 7;
  for (const char* device : {"16F84A", "12F675"}) {
    SCOPED_TRACE(device);
    testing::SheetMainWindow app(std::string("mssp_no_module_") + device);
    ASSERT_TRUE(app.NewSavedProject(device, "PLAIN.MPT"));
    const std::string before = FileText(app.folder / "PLAIN.MPT.vdk");
    ASSERT_NE(before.find("SSP@ 0@"), std::string::npos) << before;

    app.window->LinkClick(kMsspLink);
    PeripheralSheet* sheet = app.sheets->Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Context().currentPageKey, "mssp");
    app.sheets->Close();
    QApplication::processEvents();
    EXPECT_FALSE(app.window->ProjectSettingsChanged());
    EXPECT_EQ(app.model->SSp.SSPmode, 0);
    app.window->LoadNewDoc();
    EXPECT_TRUE(app.messages.shown.empty()) << app.messages.shown.front().text;
    EXPECT_EQ(FileText(app.folder / "PLAIN.MPT.vdk"), before);

    // A row stored there is the user's: the software I2C master's mode with it.
    app.nextFile = (app.folder / "PLAIN.MPT").string();
    app.window->OpenProject();
    app.window->LinkClick(kMsspLink);
    ASSERT_NE(app.sheets->Sheet(), nullptr);
    Choose(*app.sheets->Sheet(), "Enabled", "True");
    EXPECT_EQ(app.model->SSp.SSPmode, 8);
    EXPECT_TRUE(app.window->ProjectSettingsChanged());
  }
}

// A processor chosen for an untitled project is a change: New and Exit ask.
TEST(CommPagesFlowTest, AProcessorChosenForAnUntitledProjectIsAChange) {
  const struct {
    const char* name;
    std::function<void(testing::SheetMainWindow&)> leave;
  } commands[] = {
      {"New", [](testing::SheetMainWindow& app) { app.window->LoadNewDoc(); }},
      {"Exit", [](testing::SheetMainWindow& app) { app.window->ExitProgram(); }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    testing::SheetMainWindow app(std::string("untitled_processor_") + command.name);
    app.PickProcessor("16F877A");
    app.window->LoadNewDoc();
    EXPECT_FALSE(app.window->ProjectSettingsChanged()) << "a new project as begun";
    app.PickProcessor("18F452");
    EXPECT_TRUE(app.window->ProjectSettingsChanged());
    app.messages.answers = {MessageAnswer::No};
    command.leave(app);
    QApplication::processEvents();
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, "Untitled " + LoadTextPlus100(48));
  }
}

}  // namespace
}  // namespace veldrano::ui
