// The comparator and A/D converter pages in the sheet window on real devices:
// their rows and buttons, the analog-pin check list finished with Enter, a
// typed supply voltage, and pins chosen on the page reaching the start-up
// code of a Build all.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/tool_chain.h"
#include "veldrano/ui/sheet/tests/sheet_window_test_support.h"

namespace veldrano::ui {
namespace {

using testing::Picture;
using testing::Choose;
using testing::PressKey;
using testing::TickAndEnter;
using testing::Type;
using testing::SheetRowOf;
using testing::SheetValueOf;

constexpr int kAdcLink = 1;  // the left panel's "A/D converter"

// Opens pages in a bare MDI area, without a main window. The picture callback is set in the
// constructor, so it is in place before a test calls Open, and it records captions where the
// program would show a picture.
class AnalogPagesWindowTest : public ::testing::Test, public testing::SheetInArea {
 protected:
  AnalogPagesWindowTest() {
    services.showPeripheralPicture = [this](const std::string& caption) { pictures.push_back(caption); };
  }

  std::vector<std::string> pictures;
};

// Opens each page on each device and checks its row count and title, then clicks the button in the
// last row and compares the caption that reaches the picture callback. The 18F452 comparator page
// has two rows and must have no button.
TEST_F(AnalogPagesWindowTest, PagesOfRealDevicesWithTheirButtons) {
  struct Case {
    const char* device;
    const char* key;
    const char* caption;
    int rows;
    const char* picture;  // what the button row shows; empty: no button row
  };
  const Case cases[] = {
      {"16F877A", "comparator", "Comparator", 6, "comparator"},
      {"12F675", "comparator", "Comparator", 11, "comparator"},
      {"18F452", "comparator", "Comparator", 2, ""},
      {"16F877A", "adc", "A/D converter", 4, "a/d converter"},
      {"12F675", "adc", "A/D converter", 5, "a/d converter"},
      {"18F452", "adc", "A/D converter", 4, "a/d converter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.key);
    PeripheralSheet& sheet = Open(c.device, c.key, c.caption);
    // Asserted, not just expected, because the button is looked up by this row count below.
    ASSERT_EQ(sheet.Grid()->rowCount(), c.rows);
    EXPECT_EQ(sheet.Title(), c.caption);
    Picture(*sheet.parentWidget(), std::string(c.key == std::string("adc") ? "adc" : "comparator") + "_page_" +
                                       c.device + ".png");
    // The list lives as long as the fixture, so captions of earlier cases would otherwise fail the
    // comparison.
    pictures.clear();
    // Grid rows count from 0, so a page of 6 rows has its button in row 5. The cast gives null
    // both for an empty cell and for another kind of widget.
    auto* button = qobject_cast<QPushButton*>(sheet.Grid()->cellWidget(c.rows - 1, 1));
    if (*c.picture == '\0') {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(pictures, std::vector<std::string>{c.picture});
  }
}

TEST_F(AnalogPagesWindowTest, AnalogPinsTickedAndConfirmedWithEnter) {
  PeripheralSheet& sheet = Open("16F88", "adc", "A/D converter");
  TickAndEnter(sheet, "A/D Configuration ANSEL", {"ANS0", "ANS2"});
  // The text has the highest pin first: ANS0 sets the rightmost digit and ANS2 the third from the
  // right.
  EXPECT_EQ(model.PinoutSettings.AppAnsel, "00000101");
  EXPECT_EQ(SheetValueOf(sheet, "A/D Configuration ANSEL"), "00000101");
  // Enter in the justification list takes the marked item, as a click does.
  sheet.RowClicked(SheetRowOf(sheet, "Left/Right justified"));
  sheet.OpenChoiceList();
  sheet.ChoiceList()->setCurrentItem(sheet.ChoiceList()->topLevelItem(1));
  PressKey(sheet.ChoiceList(), Qt::Key_Return, "\r");
  EXPECT_FALSE(sheet.ChoiceList()->isVisible());
  EXPECT_EQ(model.PinoutSettings.Adfm, 1);
  // The value is already 1 here, so it goes to 0 first to make the second choice of 1 a real
  // change.
  Choose(sheet, "Left/Right justified", "0");
  EXPECT_EQ(model.PinoutSettings.Adfm, 0);
  Choose(sheet, "Left/Right justified", "1");
  EXPECT_EQ(model.PinoutSettings.Adfm, 1);
  EXPECT_EQ(SheetValueOf(sheet, "Left/Right justified"), "1");
  Picture(*sheet.parentWidget(), "adc_page_16F88_ansel.png");
}

// Types a new supply voltage and then picks another step, checking that the dependent rows follow.
// The first values fit a supply of 5: 5/32 = 0.156 shows as 0.16, and 5/4 is 1.25. Values are
// compared as shown text, so ".75" without a leading zero matters.
TEST_F(AnalogPagesWindowTest, TypedSupplyVoltageRecomputesTheReference) {
  PeripheralSheet& sheet = Open("16F628A", "comparator", "Comparator");
  EXPECT_EQ(SheetValueOf(sheet, "Step ="), "0.16");
  EXPECT_EQ(SheetValueOf(sheet, "Vref ="), "1.25");
  sheet.RowClicked(SheetRowOf(sheet, "Vdd/Vref+ ="));
  QLineEdit* editor = sheet.TextEditor();
  ASSERT_TRUE(editor->isVisible());
  // With the old text selected, the typed digit replaces it instead of being added to it.
  editor->selectAll();
  PressKey(editor, 0, "x");  // refused: digits only
  PressKey(editor, 0, "3");
  PressKey(editor, Qt::Key_Return, "\r");
  EXPECT_EQ(model.VrefSettings.VDD, 3);
  // With a supply of 3 the step is 3/32 = 0.094, shown as 0.09, and the reference is 3/4.
  EXPECT_EQ(SheetValueOf(sheet, "Step ="), "0.09");
  EXPECT_EQ(SheetValueOf(sheet, "Vref ="), ".75");
  // This is the coarser range, 3/24 = 0.125 a step. It has no quarter-supply offset, so the
  // reference drops from .75 to 0.
  Choose(sheet, "Step =", "0.12");
  EXPECT_EQ(model.VrefSettings.STEP, 1);
  EXPECT_EQ(SheetValueOf(sheet, "Vref ="), "0");
  Picture(*sheet.parentWidget(), "comparator_page_16F628A_vref.png");
}

// The last "movlw" before the start-up code's "movwf <register>" (a bank
// selection may stand between them).
std::string LoadedValue(const std::filesystem::path& asmFile, const std::string& registerName) {
  // A file that cannot be opened reads as empty and ends in the "<no ...>" text, which names the
  // register in the failure message.
  std::ifstream in(asmFile);
  std::string line, previous;
  const std::string store = "        movwf   " + registerName;
  while (std::getline(in, line)) {
    // The lines may end in CR LF, and a leftover CR would make the exact comparison with the store
    // line fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first store to the register ends the search. For "movlw .5", a bank selection and "movwf
    // ANSEL", the result is the whole movlw line with its indent.
    if (line == store) return previous;
    if (line.rfind("        movlw", 0) == 0) previous = line;
  }
  return "<no " + registerName + ">";
}

// Goes the whole way from a click in the main window's left panel through the page, the save and
// the build, then reads the value back from the generated assembly. Each case gets its own main
// window and project, so no setting carries over.
TEST(AnalogPagesBuildTest, PinsChosenOnThePageReachTheStartUpCode) {
  struct Case {
    const char* device;
    const char* registerName;
    const char* loaded;
  };
  // A leading dot marks a decimal number in the assembler: .5 is 00000101, the pins ANS0 and ANS2,
  // and .6 is the port configuration 0110.
  const Case cases[] = {{"16F88", "ANSEL", "        movlw   .5"}, {"16F877A", "ADCON1", "        movlw   .6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    testing::SheetMainWindow app("analog_pages_build", true);
    ASSERT_TRUE(app.NewSavedProject(c.device, "ANALOG.MPT"));

    app.window->LinkClick(kAdcLink);
    PeripheralSheet* sheet = app.sheets->Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Context().currentPageKey, "adc");
    if (std::string(c.registerName) == "ANSEL") TickAndEnter(*sheet, "A/D Configuration ANSEL", {"ANS0", "ANS2"});
    else Choose(*sheet, "Port Configuration", "0110");
    ASSERT_EQ(app.window->SaveDocument(), SaveResult::Saved);

    app.BuildAllCleanly();
    // The assembly text alone would not show that it assembles; the HEX file does.
    EXPECT_TRUE(std::filesystem::exists(app.folder / "ANALOG.HEX"));
    EXPECT_EQ(LoadedValue(app.folder / "ANALOG.ASM", c.registerName), c.loaded);
  }
}

}  // namespace
}  // namespace veldrano::ui
