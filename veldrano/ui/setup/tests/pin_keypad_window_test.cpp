// The pin direction tree and the keypad set-up window: their fills, clicks
// and typing, the refreshes that reach the tree from the sheet, the project
// and the compile, the keypad docked under the sheet, and a switched pin in
// the built program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "veldrano/ui/editors/basic_editor_window.h"
#include "veldrano/ui/editors/asm_editor_window.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/setup/tests/pin_fixture.h"
#include "veldrano/ui/setup/tests/setup_test_app.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::setup {
namespace {

using testing::AddFixturePort;
using testing::FixturePin;

// Walks the whole tree depth first and returns the first node whose text begins with start, so "3
// " finds bit 3 of the first port that has one. Null when nothing matches, which the callers
// assert against.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& start) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->text(0).startsWith(start)) return *it;
  }
  return nullptr;
}

// Limits the search to the root with exactly this text, since several ports can have a pin with
// the same bit number. Call it again after a refresh rather than keeping the old item, because a
// rebuilt tree may have deleted it.
QTreeWidgetItem* FindNodeUnder(QTreeWidget* tree, const QString& root, const QString& start) {
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = tree->topLevelItem(r);
    if (item->text(0) != root) continue;
    for (int c = 0; c < item->childCount(); ++c) {
      if (item->child(c)->text(0).startsWith(start)) return item->child(c);
    }
  }
  return nullptr;
}

// A left click in the middle of the node's text.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* item) {
  // Scroll first: visualItemRect answers in viewport coordinates at the current scroll position.
  tree->scrollToItem(item);
  const QRect rect = tree->visualItemRect(item);
  // The middle of the row lies clear of the check box at its left edge, so the switch has to come
  // from the window's own click handling and not from Qt ticking the box.
  const QPoint at(rect.left() + rect.width() / 2, rect.center().y());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The button that caused the event is the left one both times, but the set of buttons still
    // held is empty on release. The viewport gets the events because that is where an item view
    // receives its mouse input.
    QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
  }
}

// Sends one key press and no release. The key code is the upper-case character, as Qt numbers its
// letter keys, while the text keeps the case typed: "x" gives key 0x58 with text "x".
void Type(QWidget* target, const QString& text) {
  const int key = text.isEmpty() ? 0 : text[0].toUpper().unicode();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

// Delivers the event straight to the widget without moving the real keyboard focus, so it needs no
// active window. The widget focused before gets no FocusOut.
void Focus(QWidget* target) {
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(target, &in);
}

// PORTA bit 3 with slots AN3, -, VREF+ and a read-only bit 0; PORTB bit 1.
void FixtureDevice(ProjectModel& m, const std::string& device) {
  // The name is a parameter because the second root's text depends on it: "PORTB" or "PORTB/GPIO".
  m.DeviceName = device;
  AddFixturePort(m, "PORTA", 5, {{0, "RA0", kBitReadOnly, {"RA0"}}, {3, "RA3", kBitReadWrite, {"AN3", "-", "VREF+"}}});
  AddFixturePort(m, "PORTB", 6, {{1, "RB1", kBitReadWrite, {"RB1"}}});
}

TEST(PinWindowTest, APinReadsItsDirectionAndAClickSwitchesIt) {
  t::App();
  ProjectModel m;
  FixtureDevice(m, "16F88");
  // The first index is the port, with A as 0, and the second is the bit; 1 means input. It is set
  // before Load, which builds the texts from it.
  m.PinDirection[0][3] = 1;
  MemoryMessageBox messages;
  PinWindow w(m, messages);
  w.show();
  w.Load();
  EXPECT_TRUE(m.ToolOpenFlags[kPinWindow]);
  EXPECT_TRUE(messages.shown.empty());
  QTreeWidgetItem* pin = FindNode(w.pinTree, "3 ");
  ASSERT_NE(pin, nullptr);
  // The direction word is padded to eight characters, "Input" with three spaces and "Output" with
  // two, so the function names stay aligned after a switch.
  EXPECT_EQ(pin->text(0), "3 Input   AN3 - VREF+");
  EXPECT_EQ(pin->foreground(0).color(), QColor(0xC0, 0, 0));
  EXPECT_EQ(pin->checkState(0), Qt::Checked);

  // The same item pointer is read after the click, so the click must update the node in place.
  // Rebuilding the tree here would leave pin dangling.
  ClickNode(w.pinTree, pin);
  EXPECT_EQ(pin->text(0), "3 Output  AN3 - VREF+");
  EXPECT_EQ(pin->foreground(0).color(), QColor(Qt::black));
  EXPECT_EQ(pin->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(pin->isSelected());
  EXPECT_EQ(m.PinDirection[0][3], 0);

  // Matches RA0, because PORTA's nodes come before PORTB's.
  QTreeWidgetItem* readOnly = FindNode(w.pinTree, "0 ");
  ASSERT_NE(readOnly, nullptr);
  ClickNode(w.pinTree, readOnly);
  EXPECT_EQ(readOnly->text(0), "0 Output  RA0") << "a read-only pin ignores clicks";
  EXPECT_EQ(m.PinDirection[0][0], 0);
  ClickNode(w.pinTree, w.pinTree->topLevelItem(0));
  EXPECT_EQ(w.pinTree->topLevelItem(0)->text(0), "PORTA") << "a root does not switch";

  Picture(w, "pin_window.png");
  w.close();
  EXPECT_FALSE(m.ToolOpenFlags[kPinWindow]);
}

TEST(PinWindowTest, TheTwelveFamilyPortBAndNoDevice) {
  t::App();
  ProjectModel m;
  FixtureDevice(m, "12F629");
  MemoryMessageBox messages;
  PinWindow w(m, messages);
  w.Load();
  ASSERT_EQ(w.pinTree->topLevelItemCount(), 2);
  EXPECT_EQ(w.pinTree->topLevelItem(1)->text(0), "PORTB/GPIO");
  // Child 0 is bit 1, not bit 0: the fixture names only RB1, and unnamed bits get no node. That is
  // why the entry checked next is [1][1].
  ClickNode(w.pinTree, w.pinTree->topLevelItem(1)->child(0));
  EXPECT_EQ(m.PinDirection[1][1], 1);

  ProjectModel none;
  PinWindow empty(none, messages);
  empty.Load();
  // Both windows share this message box, so a count of one also shows that the first window asked
  // nothing.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "To specify Device");
  EXPECT_EQ(empty.pinTree->topLevelItemCount(), 0);
}

TEST(PinWindowTest, TheLinkTheSheetAndTheProjectRefreshTheTree) {
  SetupApp app("pins");
  app.PickProcessor("16F877A");
  app.window->LinkClick(17);
  QApplication::processEvents();
  PinWindow* w = app.setup->Pins();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pinTree->topLevelItem(0)->text(0), "PORTA");
  Picture(*w, "pin_window_16f877a.png");
  QTreeWidgetItem* rb0 = FindNodeUnder(w->pinTree, "PORTB", "0 ");
  ASSERT_NE(rb0, nullptr);
  // Keeps a copy of the text, since the item itself may not outlive the refresh below.
  const QString before = rb0->text(0);

  // The sheet's pin toggle changed the direction: the sheet asks for a refresh.
  app.window->LinkClick(20);
  QApplication::processEvents();
  ASSERT_NE(app.sheets->Sheet(), nullptr);
  // The model is changed behind the tree's back, so the text can differ only if the refresh on the
  // next line reads it again.
  app.model->PinDirection[1][0] = app.model->PinDirection[1][0] == 0 ? 1 : 0;
  app.sheets->Sheet()->RefreshPinWindow();
  rb0 = FindNodeUnder(w->pinTree, "PORTB", "0 ");
  ASSERT_NE(rb0, nullptr);
  EXPECT_NE(rb0->text(0), before);

  // Flips the pin back to its first direction. This time the refresh goes through the project
  // windows, and the text has to return to what it was at the start.
  app.model->PinDirection[1][0] = app.model->PinDirection[1][0] == 0 ? 1 : 0;
  app.window->RefreshProjectWindows();
  EXPECT_EQ(FindNodeUnder(w->pinTree, "PORTB", "0 ")->text(0), before);
  EXPECT_TRUE(app.messages.shown.empty());
}

TEST(PinWindowTest, ASwitchedPinReachesTheBuiltProgram) {
  SetupApp app("pin_build");
  app.PickProcessor("16F877A");
  app.window->ToolbarClick(0);
  editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  // The source never mentions TRISB, so a load of that register in the generated assembler comes
  // from the pin directions.
  basic->editor->SetText("DIM n AS BYTE\nn = .1\n");
  app.window->LinkClick(17);
  QApplication::processEvents();
  PinWindow* w = app.setup->Pins();
  ASSERT_NE(w, nullptr);
  QTreeWidgetItem* rb5 = FindNodeUnder(w->pinTree, "PORTB", "5 ");
  ASSERT_NE(rb5, nullptr);
  // The starting direction is the loaded device's own, so the test compares against it instead of
  // assuming input or output.
  const int16_t first = app.model->PinDirection[1][5];
  ClickNode(w->pinTree, rb5);
  ASSERT_NE(app.model->PinDirection[1][5], first);
  int trisb = 0;
  // Packs the eight directions into the register value, bit 0 lowest; a 1 is an input here and in
  // TRISB alike. If bit 5 were the only output, the sum would be 255 - 32 = 223 and the line
  // looked for "movlw   .223".
  for (int bit = 0; bit < 8; ++bit) trisb |= app.model->PinDirection[1][static_cast<std::size_t>(bit)] << bit;

  // Names the file for the save that follows, so it has to be set first. The build then writes its
  // HEX file beside it under the same base name.
  app.nextFile = (app.folder / "PINS.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  app.window->ToolbarClick(7);  // Build all
  for (const auto& box : app.messages.shown) ADD_FAILURE() << box.text;
  editors::AsmEditorWindow* asmEditor = app.editors->OpenAsmEditorWindow();
  ASSERT_NE(asmEditor, nullptr);
  const std::string program = asmEditor->editor->Text();
  // The dot marks a decimal number in the assembler. The two instructions must be adjacent with
  // exactly this spacing, so a change to the generator's layout fails the test too.
  const std::string load = "        movlw   ." + std::to_string(trisb) + "\n        movwf   TRISB\n";
  EXPECT_NE(program.find(load), std::string::npos) << program;
  EXPECT_TRUE(std::filesystem::exists(app.folder / "PINS.HEX"));
}

// On a device without SSPCON2 the compile makes the I2C pins inputs (the
// bus idles released) and builds the open tree again.
TEST(PinWindowTest, TheCompileRefreshesTheTreeAfterTheI2cPins) {
  SetupApp app("pin_i2c");
  app.PickProcessor("16F88");
  app.window->ToolbarClick(0);
  editors::BasicEditorWindow* basic = app.editors->OpenBasicEditorWindow();
  ASSERT_NE(basic, nullptr);
  basic->editor->SetText("DIM n AS BYTE\nn = .1\n");
  app.model->SSp.IC2Enable = 1;
  app.model->SSp.SSPmode = 8;  // an I2C mode: the bus is the software master
  app.model->SSp.IC2scl = "PORTB,4";
  app.model->SSp.IC2sda = "PORTB,1";
  // SCL starts as an output, so the 1 found after the build must be the compile's doing. "PORTB,4"
  // corresponds to entry [1][4].
  app.model->PinDirection[1][4] = 0;
  // The pin window has to be open before the build, because the test is about a tree that is
  // already showing.
  app.window->LinkClick(17);
  QApplication::processEvents();
  PinWindow* w = app.setup->Pins();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(FindNodeUnder(w->pinTree, "PORTB", "4 Output"), nullptr);
  app.nextFile = (app.folder / "I2C.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  app.window->ToolbarClick(7);  // Build all
  EXPECT_EQ(app.model->PinDirection[1][4], 1);
  // The node is looked up afresh, as the compile rebuilds the items while the window itself stays.
  EXPECT_NE(FindNodeUnder(w->pinTree, "PORTB", "4 Input "), nullptr);
}

// Builds a keypad window without the main program, supplying its services from members that the
// test can inspect. The model belongs to the caller and must outlive the fixture.
struct KeypadFixture {
  explicit KeypadFixture(ProjectModel& m) : model(m) {
    // The application object has to exist before the first widget is created.
    t::App();
    KeypadWindowServices services;
    services.messages = &messages;
    services.focusKey = &focusKey;
    services.sheetColour = [] { return QColor(); };  // no sheet loaded
    window = std::make_unique<KeypadWindow>(model, services);
    window->show();
    window->Load();
  }
  // Searches by the caption shown now. Once a key has been given another code its old caption no
  // longer finds it, so keep the pointer if it is needed after typing.
  QPushButton* Key(const QString& caption) const {
    for (QPushButton* key : window->keyButtons) {
      if (key->text() == caption) return key;
    }
    return nullptr;
  }
  ProjectModel& model;
  MemoryMessageBox messages;
  // Holds the index of the focused key as text, not its caption.
  std::string focusKey;
  // Declared last so that it is destroyed first, while the message box and focus string it points
  // to still exist.
  std::unique_ptr<KeypadWindow> window;
};

void KeypadDevice(ProjectModel& m) {
  m.DeviceName = "12F675";
  AddFixturePort(m, "PORTB", 6, {{0, "RB0"}, {1, "RB1"}});
  // Added after PORTB on purpose: the pin list must still begin with GPIO. Bit 6, named "-", must
  // not appear in it.
  AddFixturePort(m, "GPIO", 5, {{0, "GP0"}, {1, "GP1"}, {2, "GP2"}, {3, "GP3"}, {4, "GP4"}, {5, "GP5"}, {6, "-"}});
  m.KeypadSettings.Cek6.fill(1);
  // Entry 4 belongs to the first pin list. The device has no PORTC, so the list cannot contain
  // this pin.
  m.PinAssignment[4] = "PORTC,7";
}

TEST(KeypadWindowTest, LinesKeysCodesAndPins) {
  ProjectModel m;
  KeypadDevice(m);
  KeypadFixture f(m);
  KeypadWindow& w = *f.window;
  EXPECT_TRUE(m.ToolOpenFlags[kKeypadWindow]);
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0)) << "no sheet: the window's own grey";
  // First fill: the key labels and "?" become the codes.
  for (std::size_t k = 0; k < m.KeypadSettings.CommRet.size(); ++k) {
    EXPECT_EQ(m.KeypadSettings.CommRet[k], kKeyCaptions[k]);
  }
  for (QPushButton* key : w.keyButtons) EXPECT_TRUE(key->isEnabled()) << key->text().toStdString();

  w.lineToggles[1]->click();
  EXPECT_EQ(w.lineToggles[1]->text(), "di");
  EXPECT_EQ(m.KeypadSettings.Cek6[1], 0);
  for (QPushButton* key : w.keyButtons) {
    // Comparing captions works only while the keys still show their default codes, so this check
    // comes before any typing.
    const bool off = QString("2580").contains(key->text()) && key->text() != "?";
    EXPECT_EQ(key->isEnabled(), !off) << key->text().toStdString();
  }
  EXPECT_TRUE(f.Key("?")->isEnabled());

  QPushButton* five = f.Key("5");
  Focus(five);
  // In the settings file "@" separates the fields of a record and the quote encloses it. Key 5 is
  // disabled at this point because its column is off, yet a code sent straight to it is still
  // expected to be handled.
  Type(five, "@");
  Type(five, "\"");
  EXPECT_EQ(five->text(), "5") << "codes that break the KEYBOARD record are refused";
  Type(five, "x");
  EXPECT_EQ(five->text(), "x");
  EXPECT_EQ(m.KeypadSettings.CommRet[5], "x");
  Type(f.Key("?"), "n");
  EXPECT_EQ(m.KeypadSettings.CommRet[16], "n");

  QComboBox* pins = w.linePins[0];
  // Six named GPIO pins and two of PORTB make eight.
  ASSERT_GE(pins->count(), 8);
  EXPECT_EQ(pins->itemText(0), "GPIO,0");
  EXPECT_EQ(pins->itemText(5), "GPIO,5");
  EXPECT_EQ(pins->itemText(6), "PORTB,0");
  EXPECT_EQ(pins->currentText(), "PORTC,7") << "the stored pin shows though the list lacks it";
  Type(pins->lineEdit(), "G");
  EXPECT_EQ(pins->currentText(), "PORTC,7") << "typing into a pin list is refused";
  EXPECT_EQ(m.PinAssignment[4], "PORTC,7");
  pins->setCurrentIndex(2);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it to stand in for one.
  emit pins->activated(2);
  EXPECT_EQ(m.PinAssignment[4], "GPIO,2");
  Picture(w, "keypad_window.png");
}

TEST(KeypadWindowTest, TheFocusedKeyLightsItsWires) {
  ProjectModel m;
  KeypadDevice(m);
  KeypadFixture f(m);
  KeypadFrame* wires = f.window->keypadArea;
  // The resting colour is taken before any key has focus; a wire that is reset must return to it.
  const QColor text = wires->wireColours[0];
  const QColor green(0x80, 0xFF, 0x80);
  // Key "6" has index 6, row 1 and column 2 counted from 0. The expected wires fit 7 - row, 11 -
  // column and 3 - column: 6, 9 and 1.
  Focus(f.Key("6"));
  for (int line : {6, 9, 1}) EXPECT_EQ(wires->wireColours[static_cast<std::size_t>(line)], green) << line;
  Focus(f.Key("8"));
  for (int line : {6, 9, 1}) EXPECT_EQ(wires->wireColours[static_cast<std::size_t>(line)], text) << line;
  for (int line : {5, 10, 2}) EXPECT_EQ(wires->wireColours[static_cast<std::size_t>(line)], green) << line;
  // The key captioned "8" has index 9.
  EXPECT_EQ(f.focusKey, "9");
}

TEST(KeypadWindowTest, NoDeviceLeavesTheDesignState) {
  ProjectModel m;
  // All lines are stored as off, so toggles that are still checked prove that the stored settings
  // were not applied.
  m.KeypadSettings.Cek6.fill(0);
  KeypadFixture f(m);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].text, "To specify Device");
  for (QPushButton* line : f.window->lineToggles) EXPECT_TRUE(line->isChecked());
  for (int k = 0; k < kKeypadKeys; ++k) EXPECT_FALSE(f.window->keyButtons[static_cast<std::size_t>(k)]->isEnabled());
  EXPECT_EQ(f.window->linePins[0]->count(), 0);
  EXPECT_TRUE(m.KeypadSettings.CommRet[0].empty());
  // Activating the window again must not repeat the device message.
  f.window->Activate();
  EXPECT_EQ(f.messages.shown.size(), 1u) << "filled once per load";
}

// The keypad page's "Configuration" button shows the window under the sheet;
// a rebuild of the page or another page closes it.
TEST(KeypadWindowTest, DockedUnderTheSheetAndClosedWithItsPages) {
  SetupApp app("keypad");
  app.PickProcessor("16F877A");
  app.window->LinkClick(5);  // the keypad page
  QApplication::processEvents();
  ui::PeripheralSheet* sheet = app.sheets->Sheet();
  ASSERT_NE(sheet, nullptr);
  const int row = ui::testing::SheetRowOf(*sheet, "Connections");
  ASSERT_EQ(row, 3);
  // Fetches the button from the grid at each press, since a page rebuild replaces the cell
  // widgets. It sits one row above "Connections". A failed ASSERT leaves only the lambda, not the
  // test.
  auto pressConfiguration = [&] {
    auto* button = qobject_cast<QPushButton*>(sheet->Grid()->cellWidget(row - 1, 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Configuration");
    button->click();
    QApplication::processEvents();
  };
  pressConfiguration();
  // The second press must reuse the open window; the count below would otherwise be 2.
  pressConfiguration();
  KeypadWindow* keypad = app.setup->Keypad();
  ASSERT_NE(keypad, nullptr);
  int keypadWindows = 0;
  for (QMdiSubWindow* child : app.window->MdiArea()->subWindowList())
    if (qobject_cast<KeypadWindow*>(child->widget()) != nullptr) ++keypadWindows;
  EXPECT_EQ(keypadWindows, 1);
  // The parents are the MDI frames, which carry the position and width inside the main window's
  // area.
  const QWidget* sheetFrame = sheet->parentWidget();
  const QWidget* keypadFrame = keypad->parentWidget();
  EXPECT_EQ(keypadFrame->x(), sheetFrame->x());
  EXPECT_EQ(keypadFrame->width(), sheetFrame->width());
  EXPECT_GT(keypadFrame->y(), sheetFrame->y() + sheet->Grid()->y()) << "under the button";
  EXPECT_EQ(keypad->palette().color(QPalette::Window), sheet->palette().color(QPalette::Window));
  Picture(*app.window, "keypad_docked.png");

  // Changing this value rebuilds the page and so closes the keypad window. The keypad pointer must
  // not be used from here on, and the checks ask the setup object again.
  ui::testing::Choose(*sheet, "Enabled", "True");
  EXPECT_EQ(app.model->KeypadSettings.KeybEnable, 1);
  EXPECT_EQ(ui::testing::SheetValueOf(*sheet, "Enabled"), "True");
  EXPECT_EQ(app.setup->Keypad(), nullptr) << "the rebuild closes the keypad window";
  EXPECT_FALSE(app.model->ToolOpenFlags[kKeypadWindow]);

  pressConfiguration();
  ASSERT_NE(app.setup->Keypad(), nullptr);
  app.window->LinkClick(0);  // another page unloads the keypad window
  QApplication::processEvents();
  EXPECT_EQ(app.setup->Keypad(), nullptr);
  EXPECT_FALSE(app.model->ToolOpenFlags[kKeypadWindow]);
}

}  // namespace
}  // namespace veldrano::setup
