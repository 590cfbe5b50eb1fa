/*
 * Runs the choice list's entry points (click, check mark, key, typed Enter) against pages whose
 * rules write down what they are given. A taken item travels through the rule of the edited row
 * into lastStored, while the sheet's host records value cells, rebuilds, baud rates, analog
 * write-backs and message boxes. An empty lastStored.row therefore means that no store took place.
 * The record is shared by the whole file, so the fixture clears it before a test and longer tests
 * clear it again between steps.
 */
#include "veldrano/sheet/editors/choice_editor.h"

#include <gtest/gtest.h>

#include <optional>

#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/lists/pin_lists.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using Cells = std::vector<std::pair<int, std::string>>;

// Rules that record what they were given.
struct Stored {
  std::string row, value;
  int16_t listIndex = -1;
};
Stored lastStored;

const PageCatalogue& RecordingPages() {
  static const PageCatalogue pages(
      {{"genopt", 3}, {"rc5", 17}, {"rs232", 4}, {"adc", 5}, {"glcd", 7}, {"mssp", 11}},
      [] {
        std::vector<StoreRule> rules;
        // The rules go by row name: a test that expects a store must use a row named here, while
        // "Other", "Enabled" and "Error %" have no recording rule.
        for (const char* row : {"Mode", "Baud rate", "Rx pin", "WPUB", "Analog pins", "Justified"})
          rules.push_back({row, [](WizardContext&, const StoreArgs& a) {
                             lastStored = {a.rowName, a.valueText, a.listIndex};
                           }});
        return rules;
      }());
  return pages;
}

// A page whose rows 1..n carry the given names and keys.
SheetPage PageOf(std::vector<std::pair<const char*, const char*>> rows) {
  SheetPage page;
  for (const auto& [name, key] : rows) AddSheetRow(page, name, "", "", key, 3);
  return page;
}

ChoiceList ListOf(std::vector<const char*> texts, bool checkBoxes = false) {
  ChoiceList list;
  for (const char* text : texts) list.Add(text);
  list.checkBoxes = checkBoxes;
  return list;
}

struct ChoiceEditorTest : ::testing::Test {
  void SetUp() override { lastStored = {}; }
};

// The first four clicks must store nothing; what they might have left behind is checked once after
// them, before the click that stores.
TEST_F(ChoiceEditorTest, AClickStoresTheItemWithItsPosition) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, RecordingPages());
  sheet.context.currentPageKey = "mssp";
  const SheetPage page = PageOf({{"Mode", "sspmode"}, {"Other", ""}});
  const ChoiceList modes = ListOf({"SPI Master", "Reserved", ""});

  // No selection, and then a check-box list with a selection, both leave the list open; "Reserved"
  // at 2 and the empty item at 3 close it.
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, modes, 0), ListAfter::StaysOpen);
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, ListOf({"PORTB/3"}, true), 1), ListAfter::StaysOpen);
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, modes, 2), ListAfter::Closes);
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, modes, 3), ListAfter::Closes);
  EXPECT_EQ(lastStored.row, "");
  EXPECT_TRUE(sheet.host.valueCells.empty());
  EXPECT_EQ(sheet.host.rebuilds, 0);

  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, modes, 1), ListAfter::Closes);
  EXPECT_EQ(lastStored.value, "SPI Master");
  EXPECT_EQ(lastStored.listIndex, 1);
  EXPECT_EQ(sheet.host.valueCells, (Cells{{1, "SPI Master"}}));
  EXPECT_EQ(sheet.host.rebuilds, 1);
}

// The page has three rows so that the last row and the row after the baud rate differ: the error
// goes to row 3 and "Enabled" in row 2 stays untouched.
TEST_F(ChoiceEditorTest, ABaudRateShowsItsErrorInTheLastRow) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, RecordingPages());
  sheet.context.currentPageKey = "rs232";
  const SheetPage page = PageOf({{"Baud rate", "boud232"}, {"Enabled", "abidisabi"}, {"Error %", ""}});
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, 1}, ListOf({"300", "9600"}), 2), ListAfter::Closes);
  EXPECT_EQ(sheet.host.bauds, std::vector<long>{9600});
  EXPECT_EQ(sheet.host.valueCells, (Cells{{1, "9600"}, {3, "0.16"}}));
  EXPECT_EQ(lastStored.value, "9600");
}

TEST_F(ChoiceEditorTest, CheckMarksActAtOnce) {
  ProjectModel ports = ProjectWithDevice("check_wpub", "sfr@PORTB@06@RB0@RB1@RB2@RB3@RB4@RB5@RB6@RB7@rw\n"
                                                       "sfr@WPUB@15@WPUB0@WPUB1@WPUB2@WPUB3@WPUB4@WPUB5@WPUB6@WPUB7@rw\n");
  Sheet sheet(ports, RecordingPages());
  sheet.context.currentPageKey = "genopt";
  ChoiceList pullUps = *OpenChoiceList(sheet.context, "wpu");
  // Position 4 is items[3], pin PORTB/3: the mark sets bit WPUB3 and WeakPullUp[1][3], where 1 is
  // port B and 3 the bit. Device bit and model must change together.
  ChoiceItemChecked(sheet.context, pullUps, 4, true);
  EXPECT_EQ(pullUps.items[3].text, "PORTB/3");
  EXPECT_EQ(pullUps.items[3].subItem, " Pull-up enabled");
  EXPECT_EQ(DeviceQuery(ports).BitCell("WPUB3")->BitValue, 1);
  EXPECT_EQ(ports.WeakPullUp[1][3], 1);
  ChoiceItemChecked(sheet.context, pullUps, 4, false);
  EXPECT_EQ(pullUps.items[3].subItem, " Pull-up disabled");
  EXPECT_EQ(DeviceQuery(ports).BitCell("WPUB3")->BitValue, 0);
  EXPECT_EQ(ports.WeakPullUp[1][3], 0);

  // On this chip the pull-up bits carry no port letter: position 3 is bit 2, so WPU2 is set, and
  // the model keeps GPIO under port index 0.
  ProjectModel gpio = ProjectWith("12F675");
  Sheet small(gpio, RecordingPages());
  small.context.currentPageKey = "genopt";
  ChoiceList gpioPullUps = *OpenChoiceList(small.context, "wpu");
  ChoiceItemChecked(small.context, gpioPullUps, 3, true);  // GPIO /2
  EXPECT_EQ(DeviceQuery(gpio).BitCell("WPU2")->BitValue, 1);
  EXPECT_EQ(gpio.WeakPullUp[0][2], 1);

  small.context.currentPageKey = "adc";
  ChoiceList analog = ListOf({"ANS2"}, true);
  ChoiceItemChecked(small.context, analog, 1, true);
  EXPECT_EQ(DeviceQuery(gpio).BitCell("ANS2")->BitValue, 1);
  EXPECT_EQ(analog.items[0].subItem, kAnalogInput);
  ChoiceItemChecked(small.context, analog, 1, false);
  EXPECT_EQ(analog.items[0].subItem, kDigitalIo);

  ProjectModel large = ProjectWith("16F877A");
  Sheet big(large, RecordingPages());
  big.context.currentPageKey = "adc";
  // PCFG2 reads the other way round from ANS2: both bits become 1 when ticked, but PCFG2 then
  // shows digital and ANS2 analog. A name the device lacks gets no sub-item text.
  ChoiceList config = ListOf({"PCFG2", "NOSUCHBIT"}, true);
  ChoiceItemChecked(big.context, config, 1, true);
  EXPECT_EQ(DeviceQuery(large).BitCell("PCFG2")->BitValue, 1);
  EXPECT_EQ(config.items[0].subItem, kDigitalIo);
  ChoiceItemChecked(big.context, config, 2, true);
  EXPECT_EQ(config.items[1].subItem, "");

  big.context.currentPageKey = "glcd";
  ChoiceList fonts = ListOf({"Font 0", "Font 1", "Font 2"}, true);
  ChoiceItemChecked(big.context, fonts, 3, true);
  EXPECT_TRUE(large.GLcd.font[2]);
  ChoiceItemChecked(big.context, fonts, 3, false);
  EXPECT_FALSE(large.GLcd.font[2]);
  // Check marks bypass the store rules; the record has not been cleared since the test began, so
  // this covers the pages above too.
  EXPECT_EQ(lastStored.row, "");
  EXPECT_EQ(big.host.rebuilds, 0);
}

TEST_F(ChoiceEditorTest, KeysByPage) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, RecordingPages());
  const SheetPage rc5 = PageOf({{"Rx pin", "porte07"}});
  const ChoiceList pins = ListOf({"PORTB,0", "PORTB,1"});

  // The first four keys store nothing. Without a selection Delete leaves the list open but Enter
  // closes it.
  sheet.context.currentPageKey = "rc5";
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "RC5 ", pins, 2, ListKey::Escape), ListAfter::Closes);
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "RC5 ", pins, 2, ListKey::Other), ListAfter::StaysOpen);
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "RC5 ", pins, 0, ListKey::Delete), ListAfter::StaysOpen);
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "RC5 ", pins, 0, ListKey::Enter), ListAfter::Closes);
  EXPECT_EQ(lastStored.row, "");
  // Delete stores the text "none" together with the position of the item that was selected, here
  // 2, and not a position of "none" itself.
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "RC5 ", pins, 2, ListKey::Delete), ListAfter::Closes);
  EXPECT_EQ(lastStored.value, "none");
  EXPECT_EQ(lastStored.listIndex, 2);
  EXPECT_EQ(sheet.host.valueCells, (Cells{{1, "none"}}));
  EXPECT_EQ(sheet.host.rebuilds, 1);

  // Without this reset the "none" from the RC5 page would still stand and fail the check that
  // Delete stores nothing on this page.
  lastStored = {};
  sheet.context.currentPageKey = "rs232";
  EXPECT_EQ(ChoiceListKey(sheet.context, {rc5, 1}, "Usart - RS 232", pins, 2, ListKey::Delete), ListAfter::StaysOpen);
  EXPECT_EQ(lastStored.row, "");

  const SheetPage general = PageOf({{"WPUB", "wpu1"}});
  sheet.context.currentPageKey = "genopt";
  EXPECT_EQ(ChoiceListKey(sheet.context, {general, 1}, "Property", ListOf({"PORTB/3"}, true), 0, ListKey::Enter),
            ListAfter::Closes);
  EXPECT_EQ(lastStored.row, "");
  ChoiceListKey(sheet.context, {general, 1}, "Property", ListOf({"PORTB/3"}, true), 1, ListKey::Enter);
  EXPECT_EQ(lastStored.value, "PORTB/3");
  // One rebuild comes from Delete on the RC5 page and one from this Enter; the Enter without a
  // selection added none.
  EXPECT_EQ(sheet.host.rebuilds, 2);

  lastStored = {};
  const SheetPage adc = PageOf({{"Justified", "zerouno"}, {"Analog pins", "listw"}});
  sheet.context.currentPageKey = "adc";
  // "Justified" is a single-choice list on the A/D page: its Enter takes the item as a click would
  // and must not touch the analog pins.
  ChoiceListKey(sheet.context, {adc, 1}, "A/D converter", ListOf({"0", "1"}), 2, ListKey::Enter);
  EXPECT_TRUE(sheet.host.analogWriteBacks.empty());
  lastStored = {};
  // The check-box list of the same page writes the pins back under the row's name. "Analog pins"
  // has a recording rule, so the empty record shows that the store was skipped.
  ChoiceListKey(sheet.context, {adc, 2}, "A/D converter", ListOf({"ANS0"}, true), 1, ListKey::Enter);
  EXPECT_EQ(sheet.host.analogWriteBacks, std::vector<std::string>{"Analog pins"});
  EXPECT_EQ(lastStored.row, "");
}

// Enter in a single-choice list, of pins or of other items, takes the
// selected item as a click does, on every page; without a selection it
// closes the list and stores nothing.
TEST_F(ChoiceEditorTest, EnterTakesTheSelectedItemOfASingleChoiceList) {
  const struct {
    const char* page;
    const char* row;
    const char* key;
    std::vector<const char*> items;
    int selected;
    Cells cells;
  } cases[] = {
      {"rc5", "Rx pin", "porte07", {"PORTB,0", "PORTB,1"}, 2, {{1, "PORTB,1"}}},
      {"glcd", "Rx pin", "porte07", {"PORTC,0", "PORTC,1"}, 1, {{1, "PORTC,0"}}},
      {"mssp", "Rx pin", "porteio", {"PORTC,3", "PORTC,4"}, 2, {{1, "PORTC,4"}}},
      {"rs232", "Rx pin", "porte4", {"PORTB,0/3", "PORTB,4/7"}, 2, {{1, "PORTB,4/7"}}},
      {"adc", "Justified", "zerouno", {"0", "1"}, 2, {{1, "1"}}},
      {"mssp", "Mode", "sspmode", {"SPI Master", "I2C Slave"}, 2, {{1, "I2C Slave"}}},
      // The baud rate's error row is written with it, as a click writes it.
      {"rs232", "Baud rate", "boud232", {"9600", "19200"}, 2, {{1, "19200"}, {2, "0.16"}}},
  };
  ProjectModel model = ProjectWith("16F877A");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.row);
    Sheet sheet(model, RecordingPages());
    sheet.context.currentPageKey = c.page;
    lastStored = {};
    // "Error %" makes row 2 the last row, where the baud rate case expects its error; in the other
    // cases it must stay unwritten.
    const SheetPage page = PageOf({{c.row, c.key}, {"Error %", ""}});
    // Enter without a selection goes first: if it wrote a cell or rebuilt the page, the exact
    // counts after the second Enter would be off.
    EXPECT_EQ(ChoiceListKey(sheet.context, {page, 1}, "Title", ListOf(c.items), 0, ListKey::Enter), ListAfter::Closes);
    EXPECT_EQ(lastStored.row, "");
    EXPECT_EQ(ChoiceListKey(sheet.context, {page, 1}, "Title", ListOf(c.items), c.selected, ListKey::Enter),
              ListAfter::Closes);
    EXPECT_EQ(lastStored.row, c.row);
    EXPECT_EQ(lastStored.value, c.items[static_cast<std::size_t>(c.selected - 1)]);
    EXPECT_EQ(lastStored.listIndex, c.selected);
    EXPECT_EQ(sheet.host.valueCells, c.cells);
    EXPECT_EQ(sheet.host.rebuilds, 1);
  }
}

// A text typed into a pin list and Enter: the pin it names is stored as if
// clicked, whatever its letter case, and a part of a pin's name takes the
// first pin it begins; a pin the chip lacks is refused with a message naming
// the chip and stores nothing.
TEST_F(ChoiceEditorTest, ATypedPinIsTakenOrRefused) {
  ProjectModel model = ProjectWith("16F84A");
  const SheetPage page = PageOf({{"Rx pin", "porte07"}, {"Baud rate", "boud232"}});
  const struct {
    const char* typed;
    std::optional<std::string> stored;  // none: refused with `message`
    const char* message;
  } cases[] = {
      {"PORTB,0", "PORTB,0", ""},
      {" portb,7 ", "PORTB,7", ""},
      {"PORTE,7", std::nullopt, "PORTE,7 is no pin of the 16F84A: pick one from the list."},
      {"PortA,1", "PORTA,1", ""},
      {"PORTB,", "PORTB,0", ""},
      {"portb,", "PORTB,0", ""},
      {"PORTB,8", std::nullopt, "PORTB,8 is no pin of the 16F84A: pick one from the list."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Sheet sheet(model, RecordingPages());
    sheet.context.currentPageKey = "rc5";
    lastStored = {};
    // The list is opened for the chip rather than written by hand, so what is accepted or refused
    // depends on the pins of the 16F84A.
    const ChoiceList pins = *OpenChoiceList(sheet.context, "porte07");
    const ListAfter after = ChoiceListTypedEnter(sheet.context, {page, 1}, pins, c.typed);
    if (c.stored) {
      EXPECT_EQ(after, ListAfter::Closes);
      EXPECT_EQ(lastStored.value, *c.stored);
      // The stored position is checked by looking the item up in the list, which keeps the test
      // free of where the pin stands in it.
      EXPECT_EQ(pins.items[static_cast<std::size_t>(lastStored.listIndex - 1)].text, *c.stored);
      EXPECT_TRUE(sheet.host.boxes.shown.empty());
    } else {
      EXPECT_EQ(after, ListAfter::StaysOpen);
      EXPECT_EQ(lastStored.row, "");
      ASSERT_EQ(sheet.host.boxes.shown.size(), 1u);
      EXPECT_EQ(sheet.host.boxes.shown[0].text, c.message);
      EXPECT_EQ(sheet.host.rebuilds, 0);
    }
  }
  // A list of other items takes no typed text.
  Sheet sheet(model, RecordingPages());
  sheet.context.currentPageKey = "rs232";
  // The text matches the second item exactly and is still not taken, and no message appears,
  // because the baud rates are no pin list.
  EXPECT_EQ(ChoiceListTypedEnter(sheet.context, {page, 2}, ListOf({"300", "9600"}), "9600"), ListAfter::StaysOpen);
  EXPECT_EQ(lastStored.row, "");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

// While typing, the list highlights the first item the text begins.
TEST_F(ChoiceEditorTest, TheTypedTextPointsAtItsItems) {
  // Item 4 equals item 2 once its blank is dropped, and item 3 starts with the whole of item 2.
  // "portb,1" must give 2 for both results: the first match wins, and the longer PORTB,10 is begun
  // but not named by it.
  const ChoiceList pins = ListOf({"GPIO,0", "PORTB,1", "PORTB,10", "PORTB,1 "});
  const struct {
    const char* typed;
    int named, begun;
  } cases[] = {{"", 0, 0}, {"p", 0, 2}, {"portb,1", 2, 2}, {"PORTB,10", 3, 3}, {"PORTC", 0, 0}, {"gpio,0", 1, 1}};
  // An empty text gives 0 for both, although strictly it begins any item; "p" passes over GPIO,0
  // and begins item 2 without naming it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedChoice found = FindTypedChoice(pins, c.typed);
    EXPECT_EQ(found.named, c.named);
    EXPECT_EQ(found.begun, c.begun);
  }
}

TEST_F(ChoiceEditorTest, EnterOnTheGraphicLcdShowsItsFonts) {
  ProjectModel model = ProjectWith("18F452");
  model.FontIncludeFiles.Width = {5, 6, 8, 10};
  Sheet sheet(model, RecordingPages());
  sheet.context.currentPageKey = "glcd";
  SheetPage page;
  for (int row = 1; row <= 12; ++row) AddSheetRow(page, "Row " + std::to_string(row), "", "", "", 7);
  const ChoiceList fonts = ListOf({"0", "1", "2", "3"}, true);

  // Position 0 is enough: the fonts in use come from the model and not from the selected item, and
  // an empty summary is shown as "Nothing".
  ChoiceListKey(sheet.context, {page, 5}, "Graphic LCD", fonts, 0, ListKey::Enter);
  EXPECT_EQ(sheet.host.valueCells, (Cells{{10, "Nothing"}, {11, "0 Byte"}}));
  sheet.host.valueCells.clear();
  model.GLcd.font[0] = true;
  model.GLcd.font[2] = true;
  ChoiceListKey(sheet.context, {page, 5}, "Graphic LCD", fonts, 0, ListKey::Enter);
  // Font 0 adds 5 * 96 = 480 and font 2 adds 8 * 66 = 528, so the row reads "1008 Byte".
  EXPECT_EQ(sheet.host.valueCells, (Cells{{10, " Font 0 Font 2"}, {11, std::to_string(5 * 96 + 8 * 66) + " Byte"}}));
  EXPECT_EQ(sheet.host.rebuilds, 0);
}

}  // namespace
}  // namespace veldrano::sheet
