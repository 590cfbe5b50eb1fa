// The character LCD page: its rows for a new project, the delay range at the
// oscillator frequency, and the store rules of its rows.
#include "veldrano/sheet/pages/lcd_page.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {
namespace {

using testing::FindRow;
using testing::Names;
using testing::ProjectWith;
using testing::Sheet;
using testing::Values;

SheetPage Lcd(Sheet& sheet) { return BuildPage(sheet.context, "lcd", "LCD"); }

TEST(LcdPage, NewProjectRows) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  const SheetPage page = Lcd(sheet);
  EXPECT_EQ(Names(page), (std::vector<std::string>{"", "RS", "E", "R/W", "Data", "Cursor", "Cursor Blink",
                                                   "LCD Lines", "4 Data bit", "ID line 1\xB0", "ID line 2\xB0",
                                                   "ID line 3\xB0", "ID line 4\xB0", "Reset Time", "Set Font",
                                                   "Time Min.", "Time Max.", "Check LCD Busy / Delay", "Enabled"}));
  for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "6") << row.name;
  EXPECT_EQ(page.rows[0].value, "Display LCD HD44780 comp.");
  EXPECT_EQ(page.rows[0].description, "Display LCD HD44780 comp.");
  EXPECT_EQ(page.rows[0].fore, kHeaderTextColour);
  const auto values = Values(page);
  const std::pair<const char*, const char*> shown[] = {
      {"RS", ""},           {"Data", ""},         {"Cursor", "False"},   {"LCD Lines", "False"},
      {"4 Data bit", "True"}, {"ID line 1\xB0", "0"}, {"ID line 2\xB0", "64"}, {"ID line 3\xB0", "39"},
      {"ID line 4\xB0", "103"}, {"Reset Time", "10000"}, {"Set Font", "587"}, {"Enabled", "False"},
  };
  for (const auto& [name, value] : shown) EXPECT_EQ(values.at(name), value) << name;
  EXPECT_EQ(FindRow(page, "Data")->editorKey, "porte4");
  EXPECT_EQ(FindRow(page, "Set Font")->editorKey, "dots");
  for (const char* info : {"Time Min.", "Time Max."}) {
    const SheetRow* row = FindRow(page, info);
    EXPECT_EQ(row->editorKey, "") << "read-only";
    EXPECT_EQ(row->nameBack, kReadOnlyColour);
    EXPECT_EQ(row->valueBack, kReadOnlyColour);
  }
}

TEST(LcdPage, DelayRangeFollowsTheOscillator) {
  struct Case {
    const char* device;
    const char* hz;
    const char* min;
    const char* max;
  };
  const Case cases[] = {
      {"16F877A", "4000000", "1 uS", "326932 uS"},  {"18F452", "4000000", "1 uS", "327188 uS"},
      {"16F877A", "20000000", "0 uS", "65386 uS"},  // the whole part of 0.2 and 65386.4
      {"16F877A", "3300000", "1 uS", "396281 uS"},  // of 1.21 and 396281.21: taken after the product
      {"16F877A", "0", "0", "0"},                   {"16F877A", "", "0", "0"},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.device.PageSelectInstructions = 0;
    model.device.BankSelectInstructions = 1;
    model.OscillatorHz = c.hz;
    Sheet sheet(model, SheetPages());
    const auto values = Values(Lcd(sheet));
    EXPECT_EQ(values.at("Time Min."), c.min) << c.device << " " << c.hz;
    EXPECT_EQ(values.at("Time Max."), c.max) << c.device << " " << c.hz;
  }
}

TEST(LcdPage, StoresAndShowsAgain) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  auto store = [&](const char* row, const char* value, int16_t index = 1) {
    StoreSetting(sheet.context, row, value, "lcd", index);
  };
  store("RS", "PORTB,0");
  store("E", "PORTB,2");
  store("R/W", "PORTB,1");
  store("Data", "PORTD4/7");
  EXPECT_EQ(model.PinAssignment[0], "PORTB,0");
  EXPECT_EQ(model.PinAssignment[1], "PORTB,1");
  EXPECT_EQ(model.PinAssignment[2], "PORTB,2");
  EXPECT_EQ(model.PinAssignment[3], "PORTD4/7");

  store("Cursor", "True");
  store("Cursor Blink", "True");
  store("Enabled", "True");
  EXPECT_EQ(model.LcdSettings.Cek5[3], 1) << "1, not -1";
  EXPECT_EQ(model.LcdSettings.Cek5[0], 1);
  EXPECT_EQ(model.LcdSettings.Cek5[4], 1);
  EXPECT_EQ(Values(Lcd(sheet)).at("Enabled"), "True");

  store("LCD Lines", "True");
  EXPECT_EQ(model.LcdSettings.Opt2, (std::array<int16_t, 2>{0, 1}));
  store("LCD Lines", "False");
  EXPECT_EQ(model.LcdSettings.Opt2, (std::array<int16_t, 2>{1, 0}));

  store("4 Data bit", "False");
  EXPECT_EQ(model.LcdSettings.Cek5[1], 1) << "an 8-bit bus";
  EXPECT_EQ(Values(Lcd(sheet)).at("4 Data bit"), "False");
  store("4 Data bit", "True");
  EXPECT_EQ(model.LcdSettings.Cek5[1], 0);

  store("Set Font", "5810");
  EXPECT_EQ(model.LcdSettings.Cek5[2], 1);
  EXPECT_EQ(Values(Lcd(sheet)).at("Set Font"), "5810");
  store("Set Font", "587");
  EXPECT_EQ(model.LcdSettings.Cek5[2], 0);

  store("Check LCD Busy / Delay", "True");
  EXPECT_TRUE(model.LcdSettings.BusyTest);
  store("ID line 3\xB0", "20", 0);
  store("Reset Time", "15000", 0);
  EXPECT_EQ(model.LcdLineAddress, (std::array<std::string, 5>{"0", "64", "20", "103", "15000"}));
  sheet.context.currentPageKey = "lcd";
  EXPECT_EQ(CommitTypedValue(sheet.context, "ID line 3\xB0", ""), "0");
  EXPECT_EQ(model.LcdLineAddress[2], "0") << "an emptied address stores 0";
  store("Enabled", "False");
  EXPECT_EQ(model.LcdSettings.Cek5[4], 0);
  EXPECT_EQ(Values(Lcd(sheet)).at("Enabled"), "False");
  EXPECT_TRUE(sheet.host.boxes.shown.empty()) << sheet.host.boxes.shown[0].text;
}

}  // namespace
}  // namespace veldrano::sheet
