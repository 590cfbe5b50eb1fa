// The LCD, graphic LCD, keypad, dot-matrix, GP2, 1-Wire, counters, stepper,
// MM53200 and serial display pages in the sheet window on real devices: their
// rows, the font check list finished with Enter, typed limits, the pin toggle
// on a pin group, and a character LCD set up on its page alone showing the
// text of PRINT after a Build all.
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/simulator/character_lcd.h"
#include "tests/simulator/hex_image.h"
#include "tests/simulator/sim_device.h"
#include "tests/simulator/simulator.h"
#include "tests/simulator/symbol_loader.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using testing::Choose;
using testing::Picture;
using testing::SheetRowOf;
using testing::SheetValueOf;
using testing::TickAndEnter;
using testing::Type;

// Acts on the sheet as a user would, by choosing, typing and ticking, and compares the shown text
// with the model field behind it. The fixture tests share the model and message boxes of
// SheetInArea and work on the sheet that Open returns. The build test at the end uses a whole main
// window instead: it saves a program, sets up the LCD on its page, saves again and builds.
// LcdAfterRun then runs the HEX and hands back the two display lines for comparison.
constexpr int kLcdLink = 2;
constexpr int kPropertyLink = 20;

class DevicePagesWindowTest : public ::testing::Test, public testing::SheetInArea {};

TEST_F(DevicePagesWindowTest, EachPageOnThreeDevices) {
  struct Page {
    const char* key;
    const char* caption;
  };
  const Page pages[] = {{"lcd", "LCD"},          {"glcd", "Graphic LCD"},      {"keypad", "Keyboard"},
                        {"matrix", "Dot Matrix"}, {"gp2", "GP2 Sharp"},         {"1wire", "1-Wire"},
                        {"contatori", "Counter"}, {"stepper", "Stepper motors"}, {"mm53200", "Codec MM53200"},
                        {"display", "Serial Display"}};
  struct Case {
    const char* device;
    // Entries pair with `pages` by position: on the 16F877A the 19 belongs to lcd and the 13 to
    // glcd. A page added there lengthens this array, and a count left out at the end of a case
    // becomes 0 without a compiler error.
    int rows[std::size(pages)];
  };
  const Case cases[] = {
      {"16F877A", {19, 13, 3, 10, 10, 3, 16, 12, 7, 6}},
      {"12F675", {19, 1, 3, 10, 6, 3, 12, 12, 7, 6}},  // too few pins for the graphic LCD
      {"18F4550", {19, 13, 3, 10, 15, 3, 16, 12, 7, 6}},
  };
  for (const Case& c : cases)
    for (std::size_t p = 0; p < std::size(pages); ++p) CheckPage(c.device, pages[p].key, pages[p].caption, c.rows[p]);
}

TEST_F(DevicePagesWindowTest, FontsTickedAndConfirmedWithEnter) {
  PeripheralSheet& sheet = Open("16F877A", "glcd", "Graphic LCD");
  TickAndEnter(sheet, "Default Font", {"System 7x8 (char #32 to #128)", "System 3x6 (char #32 to #98)"});
  // Ticks are given by text but stored by index: the 7x8 font is font[0] and the 3x6 font is
  // font[2]. The untouched font[1] between them shows that ticks are not simply packed from the
  // front.
  EXPECT_TRUE(model.GLcd.font[0]);
  EXPECT_FALSE(model.GLcd.font[1]);
  EXPECT_TRUE(model.GLcd.font[2]);
  EXPECT_EQ(SheetValueOf(sheet, "Default Font"), " Font 0 Font 2");
  EXPECT_EQ(SheetValueOf(sheet, "Program memory occupied"), "870 Byte");
  Picture(*sheet.parentWidget(), "glcd_page_fonts_16F877A.png");
  // Confirming with no font named must clear both earlier choices, so the memory row falls from
  // 870 to 0.
  TickAndEnter(sheet, "Default Font", {});
  EXPECT_EQ(SheetValueOf(sheet, "Default Font"), "Nothing");
  EXPECT_EQ(SheetValueOf(sheet, "Program memory occupied"), "0 Byte");
  // The next build shows the empty font row again.
  Choose(sheet, "Enabled", "True");
  EXPECT_TRUE(model.GLcd.Enable);
  EXPECT_EQ(SheetValueOf(sheet, "Default Font"), "");
}

TEST_F(DevicePagesWindowTest, FontMemoryBeyondTheDeviceIsPaintedAsAWarning) {
  // The two fonts take 870, so these sizes sit on either side of the limit: fonts that fill the
  // memory exactly already get the warning colour, and one word more brings the normal one.
  for (int32_t words : {870, 871}) {
    PeripheralSheet& sheet = Open("16F877A", "glcd", "Graphic LCD");
    model.device.ProgramMemoryWords = words;
    model.GLcd.font[0] = true;
    model.GLcd.font[2] = true;
    // The model was changed directly and not through the sheet, so the page has to be rebuilt
    // before its row and colour reflect the new values.
    sheet.RebuildPage();
    QApplication::processEvents();
    const int row = SheetRowOf(sheet, "Program memory occupied");
    const QColor expected = words == 870 ? QColor(0xFF, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xFF);
    // SheetRowOf counts rows from 1 and the grid from 0, hence the minus one; column 1 holds the
    // value.
    EXPECT_EQ(sheet.Grid()->item(row - 1, 1)->background().color(), expected) << words;
    if (words == 870) Picture(*sheet.parentWidget(), "glcd_page_fonts_too_large.png");
  }
}

TEST_F(DevicePagesWindowTest, TypedCodecBitsAndFrequencyAreHeldInRange) {
  PeripheralSheet& sheet = Open("16F877A", "mm53200", "Codec MM53200");
  // A number above the range is replaced by the limit and not refused: 30 becomes 24 in the row
  // and in the model, and no message box appears.
  Type(sheet, "Bit", "30");
  EXPECT_EQ(SheetValueOf(sheet, "Bit"), "24");
  EXPECT_EQ(model.Mm53200Settings.Bit53200, 24);
  // The typed number does not fit a signed 32-bit integer; the row must hold its largest value,
  // 2147483647, and not a wrapped one.
  Type(sheet, "Frequency Hz", "99999999999");
  EXPECT_EQ(SheetValueOf(sheet, "Frequency Hz"), "2147483647");
  Choose(sheet, "Port RX input", "PORTB,0");
  EXPECT_EQ(model.Mm53200Settings.Port53200, "PORTB,0");
  EXPECT_TRUE(boxes.shown.empty());
  Picture(*sheet.parentWidget(), "mm53200_page_typed_16F877A.png");
}

TEST_F(DevicePagesWindowTest, PinToggleOnAPinGroupChangesNothing) {
  PeripheralSheet& sheet = Open("16F877A", "stepper", "Stepper motors");
  Choose(sheet, "Connection Motor1", "PORTB4/7");
  // Motor names count from 1 and the array from 0, so Motor1 is Mot[0].
  EXPECT_EQ(model.Mot[0].Port, "PORTB4/7");
  // A copy taken before the click, so the later comparison notices a change to any pin's
  // direction.
  const auto directions = model.PinDirection;
  sheet.RowRightClicked(SheetRowOf(sheet, "Connection Motor1"));
  ASSERT_TRUE(sheet.PinToggle()->isVisible());
  EXPECT_EQ(sheet.PinToggle()->text(), "") << "a group is no single pin";
  sheet.PinToggle()->click();
  QApplication::processEvents();
  EXPECT_EQ(model.PinDirection, directions);
  Choose(sheet, "Enabled Motor1", "True");
  EXPECT_EQ(model.Mot[0].Enable, 1);
  Type(sheet, "Clock Frequency Hz Motor1", "200");
  EXPECT_EQ(model.Mot[0].Freq, "200");
  Picture(*sheet.parentWidget(), "stepper_page_chosen_16F877A.png");
}

TEST_F(DevicePagesWindowTest, CountersAndDisplayFlagsHoldOne) {
  PeripheralSheet& counters = Open("16F877A", "contatori", "Counter");
  Choose(counters, "Enabled Count3", "True");
  Choose(counters, "Resolution Count3", "24 Bit");
  // Unlike the motors, the counter's number is its index: Count3 is CounterSettings[3]. The 24 Bit
  // choice is stored as the code 2, not as the width.
  EXPECT_EQ(model.CounterSettings[3].ENABLE, 1);
  EXPECT_EQ(model.CounterSettings[3].BIT, 2);
  EXPECT_EQ(SheetValueOf(counters, "Enabled Count3"), "True");
  PeripheralSheet& display = Open("16F877A", "display", "Serial Display");
  Choose(display, "Enabled", "True");
  EXPECT_EQ(model.DisplaySettings.DispEnable, 1);
  // Nothing was typed into this row, so 500000 is what the page shows by itself.
  EXPECT_EQ(SheetValueOf(display, "Clock Frequency Hz"), "500000");
}

// Builds the project and runs its HEX on the simulator with an LCD on
// RS RB0, R/W RB1, E RB2 and data RB4..RB7, to the label `shown`.
std::vector<std::string> LcdAfterRun(testing::SheetMainWindow& app, const std::string& name) {
  const qorsim::HexImage hex = qorsim::LoadHexFile(app.folder / (name + ".HEX"));
  std::unique_ptr<qorsim::Simulator> sim = qorsim::Simulator::Create(qorsim::SimDeviceFor("16F877A"));
  sim->LoadImage(hex);
  // The label names come from the listing; without them the run below could not be told to stop at
  // LABEL_shown.
  qorsim::LoadListingLineLabels(*sim, app.folder / (name + ".LST"));
  qorsim::CharacterLcd lcd(qorsim::LcdWiring::FourBit("RB0", "RB1", "RB2", "RB", 4), 1.0);
  sim->Attach(lcd);
  // The BASIC label `shown` carries the prefix LABEL_ in the listing. The limit ends a run that
  // never gets there, and the stop reason then fails the check.
  EXPECT_EQ(sim->RunUntilLabel("LABEL_shown", 3000000), qorsim::StopReason::kReached);
  EXPECT_EQ(lcd.WritesWhileBusy(), 0);
  EXPECT_GT(lcd.BusyReads(), 0) << "the busy test asked the controller";
  return {lcd.Line(1), lcd.Line(2)};
}

TEST(DevicePagesBuildTest, LcdSetUpOnItsPageShowsThePrintedText) {
  testing::SheetMainWindow app("lcd_page_build", true);
  app.PickProcessor("16F877A");
  app.window->LoadNewDoc();
  // The label stands after both PRINT statements, so reaching it means that the text has been
  // sent. The GOTO keeps the program there and leaves the display alone.
  app.editors->OpenBasicEditorWindow()->editor->SetText("PRINT \"HELLO\"\r\nLOCATE 2 0\r\nPRINT \"PAGE\"\r\n"
                                                       "shown:\r\nGOTO shown\r\n");
  app.nextFile = (app.folder / "LCDPAGE.MPT").string();
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);

  app.window->LinkClick(kPropertyLink);
  PeripheralSheet* sheet = app.sheets->Sheet();
  ASSERT_NE(sheet, nullptr);
  Type(*sheet, "Oscillator: Hz", "4000000");
  app.window->LinkClick(kLcdLink);
  ASSERT_EQ(sheet->Context().currentPageKey, "lcd");
  // These pins must agree with the wiring in LcdAfterRun: RS, R/W and E on RB0 to RB2, data from
  // RB4 up. A change on one side alone leaves the simulated display without its signals.
  Choose(*sheet, "RS", "PORTB,0");
  Choose(*sheet, "R/W", "PORTB,1");
  Choose(*sheet, "E", "PORTB,2");
  Choose(*sheet, "Data", "PORTB4/7");
  Choose(*sheet, "LCD Lines", "True");
  // Selects the busy test, which LcdAfterRun confirms by requiring at least one busy read.
  Choose(*sheet, "Check LCD Busy / Delay", "True");
  Choose(*sheet, "Enabled", "True");
  EXPECT_EQ(SheetValueOf(*sheet, "Enabled"), "True");
  EXPECT_EQ(SheetValueOf(*sheet, "Time Min."), "1 uS");
  Picture(*sheet->parentWidget(), "lcd_page_set_up_16F877A.png");
  app.sheets->Close();
  QApplication::processEvents();

  // The page settings were made after the first save, so the project is saved again before it is
  // built.
  ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);
  app.BuildAllCleanly();
  ASSERT_TRUE(std::filesystem::exists(app.folder / "LCDPAGE.HEX"));
  EXPECT_EQ(LcdAfterRun(app, "LCDPAGE"), (std::vector<std::string>{"HELLO", "PAGE"}));
}

}  // namespace
}  // namespace veldrano::ui
