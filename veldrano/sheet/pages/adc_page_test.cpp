// The A/D converter page on real and made-up devices: its four ways of
// choosing the analog pins, the store rules, and the write-back of the
// check lists on Enter.
#include "veldrano/sheet/pages/adc_page.h"

#include <gtest/gtest.h>

#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/sheet/editors/choice_editor.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using Texts = std::vector<std::string>;

SheetPage Adc(Sheet& sheet) { return BuildPage(sheet.context, "adc", "A/D converter"); }

Texts Keys(const SheetPage& page) {
  Texts keys;
  for (const SheetRow& row : page.rows) keys.push_back(row.editorKey);
  return keys;
}

int BitOf(ProjectModel& model, const char* name) {
  Sheet sheet(model, SheetPages());
  const RegisterMapCell* cell = sheet.context.device.BitCell(name);
  return cell == nullptr ? -1 : cell->BitValue;
}

void Store(Sheet& sheet, const std::string& row, const std::string& value, int listIndex) {
  StoreSetting(sheet.context, row, value, "adc", static_cast<int16_t>(listIndex));
}

const char* const kHeader = "ANALOG-TO-DIGITAL CONVERTER (A/D) MODULE";
const char* const kButton = "A/D Port Configuration";

TEST(AdcPageTest, RowsFollowHowTheDeviceSelectsItsAnalogPins) {
  struct Case {
    const char* device;
    Texts names;
    Texts keys;
  };
  const Texts codes = {"", "Left/Right justified", "Port Configuration", kButton};
  const Texts codeKeys = {"", "zerouno", "pcfg", "com"};
  const Texts ansel = {"", "Left/Right justified", "Voltage Reverence", "A/D Configuration ANSEL", kButton};
  const Texts anselKeys = {"", "zerouno", "zerouno", "listw", "com"};
  const Case cases[] = {
      {"16F877A", codes, codeKeys},
      {"18F452", codes, codeKeys},
      {"18F4520",
       {"", "Left/Right justified", "Port Configuration", "Voltage Reverence", kButton},
       {"", "zerouno", "pcfg", "vcfg", "com"}},
      {"12F675", ansel, anselKeys},
      {"16F88", ansel, anselKeys},
      {"16F628A", {"", ""}, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const SheetPage page = Adc(sheet);
    EXPECT_EQ(testing::Names(page), c.names);
    EXPECT_EQ(Keys(page), c.keys);
    EXPECT_EQ(page.rows.front().value, kHeader);
    EXPECT_EQ(page.PictureNumber(), 5);
    const std::string last = c.names.size() == 2 ? "Unimplemented" : "Configuration control bits";
    EXPECT_EQ(page.rows.back().value, last);
  }
}

TEST(AdcPageTest, ListChoicesAreStoredAsNumbersAndShownSo) {
  ProjectModel model = ProjectWith("18F4520");
  Sheet sheet(model, SheetPages());
  Store(sheet, "Port Configuration", "0110", 7);
  Store(sheet, "Voltage Reverence", "10 Avdd External / Vref-", 3);
  Store(sheet, "Left/Right justified", "1", 2);
  const PinoutSettings& pins = model.PinoutSettings;
  EXPECT_EQ(pins.IndOLDopt, 6);
  EXPECT_EQ(pins.Vcfg, 2);
  EXPECT_EQ(pins.Adfm, 1);
  const SheetPage page = Adc(sheet);
  EXPECT_EQ(page.rows[2].value, "6");
  EXPECT_EQ(page.rows[3].value, "2");
  EXPECT_EQ(page.rows[1].value, "1");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());

  // Select bits ANS0.. in ADCON0: one of four combinations.
  ProjectModel combined =
      ProjectWithDevice("adc_ans_combinations", "sfr@ADCON0@1F@ADON@GO@ANS0@ANS1@ADCS0@ADCS1@-@ADFM@rw\n");
  Sheet other(combined, SheetPages());
  EXPECT_EQ(testing::Names(Adc(other)), (Texts{"", "Left/Right justified", "ADC Analog Input Pin Select bits", kButton}));
  std::optional<ChoiceList> list = OpenChoiceList(other.context, "ans");
  ASSERT_TRUE(list && list->items.size() == 4u);
  Store(other, "ADC Analog Input Pin Select bits", list->items[2].text, 3);
  EXPECT_EQ(combined.PinoutSettings.IndOLDopt, 2);
}

// Ticks the items of the page's analog-pin list named in `ticked` and presses
// Enter in it; returns the list.
ChoiceList TickAndEnter(Sheet& sheet, const SheetPage& page, const std::string& rowName, const Texts& ticked) {
  const int row = testing::GridRowOf(page, rowName);
  std::optional<ChoiceList> list = OpenChoiceList(sheet.context, "listw");
  EXPECT_TRUE(list.has_value());
  if (!list) return {};
  for (std::size_t n = 0; n < list->items.size(); ++n) {
    const bool tick = std::find(ticked.begin(), ticked.end(), list->items[n].text) != ticked.end();
    if (tick != list->items[n].checked) ChoiceItemChecked(sheet.context, *list, static_cast<int>(n) + 1, tick);
  }
  EXPECT_EQ(ChoiceListKey(sheet.context, {page, row}, "A/D converter", *list, 0, ListKey::Enter), ListAfter::Closes);
  EXPECT_EQ(sheet.host.analogWriteBacks.back(), rowName);
  WriteBackAnalogPins(sheet.context, row, rowName);  // the window's answer to the call above
  return *list;
}

TEST(AdcPageTest, EnterInTheAnselListStoresTheTickedPins) {
  ProjectModel model = ProjectWith("16F88");
  model.OscillatorHz = "4000000";
  model.PinoutSettings.Vcfg = 2;
  model.PinoutSettings.Adfm = 1;
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "adc";
  const SheetPage page = Adc(sheet);
  const int row = testing::GridRowOf(page, "A/D Configuration ANSEL");
  TickAndEnter(sheet, page, "A/D Configuration ANSEL", {"ANS0", "ANS2"});
  EXPECT_EQ(model.PinoutSettings.AppAnsel, "00000101");
  ASSERT_FALSE(sheet.host.valueCells.empty());
  EXPECT_EQ(sheet.host.valueCells.back(), (std::pair<int, std::string>{row, "00000101"}));
  EXPECT_EQ(sheet.host.rebuilds, 0) << "the row shows the value already";
  // The clock bits for 4 MHz (Fosc/8: ADCS0), the reference code 2, the format.
  EXPECT_EQ(BitOf(model, "ADCS0"), 1);
  EXPECT_EQ(BitOf(model, "ADCS1"), 0);
  EXPECT_EQ(BitOf(model, "VCFG0"), 0);
  EXPECT_EQ(BitOf(model, "VCFG1"), 1);
  EXPECT_EQ(BitOf(model, "ADFM"), 1);
  EXPECT_EQ(Adc(sheet).rows[static_cast<std::size_t>(row - 1)].value, "00000101");
}

// Enter in the page's single-choice lists takes the marked item as a click
// does; only the check-box list writes back its analog pins.
TEST(AdcPageTest, EnterInTheOtherListsTakesTheMarkedItem) {
  ProjectModel model = ProjectWith("16F88");
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "adc";
  const SheetPage page = Adc(sheet);
  const int row = testing::GridRowOf(page, "Left/Right justified");
  std::optional<ChoiceList> list = OpenChoiceList(sheet.context, "zerouno");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(ChoiceListKey(sheet.context, {page, row}, "A/D converter", *list, 2, ListKey::Enter), ListAfter::Closes);
  EXPECT_EQ(model.PinoutSettings.Adfm, 1);
  EXPECT_TRUE(sheet.host.analogWriteBacks.empty());
  EXPECT_EQ(sheet.host.rebuilds, 1);
  EXPECT_EQ(ChoiceListClicked(sheet.context, {page, row}, *list, 1), ListAfter::Closes);
  EXPECT_EQ(model.PinoutSettings.Adfm, 0);
}

TEST(AdcPageTest, TwoAnalogSelectRegistersGiveSixteenDigits) {
  ProjectModel model = ProjectWithDevice(
      "adc_ansel0_ansel1",
      "sfr@ADCON0@1F@ADON@GO@-@-@-@-@-@-@rw\n"
      "sfr@ANSEL0@1D@ANS0@ANS1@ANS2@ANS3@ANS4@ANS5@ANS6@ANS7@rw\n"
      "sfr@ANSEL1@1E@ANS8@ANS9@-@-@-@-@-@-@rw\n");
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "adc";
  const SheetPage page = Adc(sheet);
  TickAndEnter(sheet, page, "A/D Configuration ANSEL", {"ANS0", "ANS9"});
  EXPECT_EQ(model.PinoutSettings.AppAnsel, "0000001000000001");
}

TEST(AdcPageTest, EnterInThePcfgBitListStoresAdcon1) {
  ProjectModel model = ProjectWithDevice(
      "adc_pcfg_bits",
      "sfr@ADCON0@1F@ADON@GO@CHS0@CHS1@CHS2@-@-@-@rw\n"
      "sfr@ADCON1@1E@PCFG0@PCFG1@PCFG2@PCFG3@PCFG4@PCFG5@PCFG6@-@rw\n");
  model.PinoutSettings.AppAnsel = "0101";
  model.PinoutSettings.IndOLDopt = 1;
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "adc";
  const SheetPage page = Adc(sheet);
  EXPECT_EQ(testing::Names(page), (Texts{"", "Left/Right justified", "Port Configuration PCFG", kButton}));
  const ChoiceList list = TickAndEnter(sheet, page, "Port Configuration PCFG", {"PCFG1", "PCFG4"});
  EXPECT_EQ(list.items.size(), 7u);
  EXPECT_EQ(model.PinoutSettings.IndOLDopt, 18);
  EXPECT_EQ(model.PinoutSettings.AppAnsel, "");
  const int row = testing::GridRowOf(page, "Port Configuration PCFG");
  EXPECT_EQ(sheet.host.valueCells.back(), (std::pair<int, std::string>{row, "18"}));
  EXPECT_EQ(Adc(sheet).rows[static_cast<std::size_t>(row - 1)].value, "18");
}

}  // namespace
}  // namespace veldrano::sheet
