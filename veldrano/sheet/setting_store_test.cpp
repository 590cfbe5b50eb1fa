#include "veldrano/sheet/setting_store.h"

#include <gtest/gtest.h>

#include <climits>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;

// Rules as the pages write them: a number (whole-number rows read the leading
// number), a text, a code.
const PageCatalogue& DemoPages() {
  static const PageCatalogue pages(
      {{"ccp", 10}, {"rs232", 4}},
      {
          {"Delay Count bits PWM 1",
           [](WizardContext& c, const StoreArgs& a) {
             c.model.PwmSettings.PwmDelay[1] = static_cast<uint8_t>(NumericEntry(a.valueText));
           }},
          {"Delay Count bits EPWM 1",
           [](WizardContext& c, const StoreArgs& a) {
             c.model.PwmSettings.EPwmDelay[1] = static_cast<uint8_t>(vb::Val(a.valueText));
           }},
          {"Bit", [](WizardContext& c, const StoreArgs& a) {
             c.model.Mm53200Settings.Bit53200 = static_cast<int16_t>(NumericEntry(a.valueText));
           }},
          {"Baud rate", [](WizardContext& c, const StoreArgs& a) { c.model.Rs232Settings.Cob3 = a.valueText; }},
          {"Mode", [](WizardContext& c, const StoreArgs& a) {
             c.model.SSp.SSPmode = static_cast<int16_t>(a.listIndex - 1);
           }},
      });
  return pages;
}

std::string Snapshot(const ProjectModel& model) { return BuildProjectSettingsText(model); }

TEST(SettingStoreTest, EmptyValueChangesNothingWhateverTheRow) {
  ProjectModel model = ProjectWith();
  model.AnyInterruptEnabled = true;
  const std::string before = Snapshot(model);
  Sheet sheet(model, DemoPages());
  for (const char* row : {"Device", "Enabled", "Baud rate", "Pin meter 3", "No such row"}) {
    for (const char* page : {"usb", "rs232", "genopt"}) StoreSetting(sheet.context, row, "", page, 1);
  }
  EXPECT_EQ(Snapshot(model), before);
  EXPECT_TRUE(sheet.host.selected.empty());
  EXPECT_TRUE(sheet.host.notices.empty());
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

TEST(SettingStoreTest, EnabledGoesToThePagesFlagWithItsKindOfTruth) {
  struct Case {
    const char* pageKey;
    const char* value;
    int (*field)(ProjectModel&);  // the target's value; a bool reads 1 when true
    int expected;
  };
  auto ssp = [](ProjectModel& m) -> int { return m.SSp.IC2Enable; };
  auto glcd = [](ProjectModel& m) -> int { return m.GLcd.Enable; };
  auto lcd = [](ProjectModel& m) -> int { return m.LcdSettings.Cek5[4]; };
  auto rs232 = [](ProjectModel& m) -> int { return m.Rs232Settings.Cek232; };
  auto keypad = [](ProjectModel& m) -> int { return m.KeypadSettings.KeybEnable; };
  auto display = [](ProjectModel& m) -> int { return m.DisplaySettings.DispEnable; };
  auto vref = [](ProjectModel& m) -> int { return m.VrefSettings.ENABLE; };
  auto codec = [](ProjectModel& m) -> int { return m.Mm53200Settings.Abi53200; };
  auto rc5 = [](ProjectModel& m) -> int { return m.Rc5.Enabled; };
  auto gp2 = [](ProjectModel& m) -> int { return m.GP2.Enable; };
  auto wire = [](ProjectModel& m) -> int { return m.OWire.Enable; };
  auto matrix = [](ProjectModel& m) -> int { return m.Matrix.Enable; };
  auto usb = [](ProjectModel& m) -> int { return m.UsbSettings.Enabled; };
  const Case cases[] = {
      {"mssp", "True", ssp, 1},        {"glcd", "True", glcd, true},     {" LCD ", "True", lcd, 1},
      {"rs232", "True", rs232, true},  {"keypad", "True", keypad, 1},    {"display", "True", display, 1},
      {"comparator", "True", vref, 1}, {"mm53200", "True", codec, true}, {"rc5", "True", rc5, true},
      {"gp2", "True", gp2, true},      {"1wire", "True", wire, true},    {"matrix", "True", matrix, true},
      {"usb", "True", usb, true},      {"Usb", "True", usb, true},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith();
    Sheet sheet(model, DemoPages());
    StoreSetting(sheet.context, "Enabled", c.value, c.pageKey, 2);
    EXPECT_EQ(c.field(model), c.expected) << c.pageKey;
    StoreSetting(sheet.context, "Enabled", "False", c.pageKey, 1);
    EXPECT_EQ(c.field(model), 0) << c.pageKey;
    EXPECT_TRUE(sheet.host.boxes.shown.empty()) << c.pageKey;
  }
}

TEST(SettingStoreTest, EnabledOnAPageWithoutTargetChangesNothingSilently) {
  for (const char* page : {"timers", "genopt", "contatori", "stepper", "adc", "ccp"}) {
    ProjectModel model = ProjectWith();
    const std::string before = Snapshot(model);
    Sheet sheet(model, DemoPages());
    StoreSetting(sheet.context, "Enabled", "True", page, 2);
    EXPECT_EQ(Snapshot(model), before) << page;
    EXPECT_TRUE(sheet.host.boxes.shown.empty()) << page;
  }
}

TEST(SettingStoreTest, UsbOnWithAnInterruptEnabledShowsTheNotice) {
  struct Case {
    int16_t anyInterrupt;
    const char* value;
    size_t notices;
  };
  const Case cases[] = {{-1, "True", 1}, {0, "True", 0}, {-1, "False", 0}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith();
    model.AnyInterruptEnabled = c.anyInterrupt;
    Sheet sheet(model, DemoPages());
    StoreSetting(sheet.context, "Enabled", c.value, "usb", 2);
    EXPECT_EQ(model.UsbSettings.Enabled, std::string(c.value) == "True");
    ASSERT_EQ(sheet.host.notices.size(), c.notices) << c.anyInterrupt << " " << c.value;
    if (c.notices != 0) {
      EXPECT_EQ(sheet.host.notices[0], 524);
    }
  }
}

TEST(SettingStoreTest, RowsOutsideThePageRules) {
  ProjectModel model = ProjectWith();
  Sheet sheet(model, DemoPages());

  StoreSetting(sheet.context, "Pin meter 12", "AN3", "gp2", 4);
  StoreSetting(sheet.context, "Pin meter 3", "AN1", "gp2", 2);
  StoreSetting(sheet.context, "PIN METER 99", "AN1", "gp2", 2);  // no sensor 99: nothing, no crash
  EXPECT_EQ(model.GP2.MMpin[12], "AN3");
  EXPECT_EQ(model.GP2.MMpin[3], "AN1");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());

  StoreSetting(sheet.context, "Device", "16F877A", "genopt", 3);
  EXPECT_EQ(sheet.host.selected, std::vector<std::string>{"16F877A"});
  EXPECT_EQ(model.DeviceName, "") << "the main window selects it";
}

TEST(SettingStoreTest, ARowWithoutRuleShowsErrorCase) {
  ProjectModel model = ProjectWith();
  const std::string before = Snapshot(model);
  Sheet sheet(model, DemoPages());
  for (const char* row : {"Mystery row", "baud rate", "enabled", ""}) StoreSetting(sheet.context, row, "1", "rs232", 1);
  ASSERT_EQ(sheet.host.boxes.shown.size(), 4u);
  EXPECT_EQ(sheet.host.boxes.shown[0].text, "error case Mystery row");
  EXPECT_EQ(sheet.host.boxes.shown[1].text, "error case baud rate");
  EXPECT_EQ(sheet.host.boxes.shown[2].text, "error case enabled");
  EXPECT_EQ(sheet.host.boxes.shown[3].text, "error case ");
  EXPECT_EQ(sheet.host.boxes.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(Snapshot(model), before);
}

TEST(SettingStoreTest, PageRulesReceiveTextAndPosition) {
  ProjectModel model = ProjectWith();
  Sheet sheet(model, DemoPages());
  StoreSetting(sheet.context, "Baud rate", "19200", "rs232", 7);
  StoreSetting(sheet.context, "Mode", "I 2 C Master Mode", "mssp", 9);
  EXPECT_EQ(model.Rs232Settings.Cob3, "19200");
  EXPECT_EQ(model.SSp.SSPmode, 8);
}

TEST(SettingStoreTest, TextsTheSettingsFileCannotCarryAreRefused) {
  for (const char* value : {"AN\"3", "AN@3", "AN3\n", "AN3\r"}) {
    ProjectModel model = ProjectWith();
    Sheet sheet(model, DemoPages());
    StoreSetting(sheet.context, "Pin meter 3", value, "gp2", 0);
    StoreSetting(sheet.context, "Baud rate", value, "rs232", 0);
    EXPECT_EQ(model.GP2.MMpin[3], "");
    EXPECT_EQ(model.Rs232Settings.Cob3, "");
    ASSERT_EQ(sheet.host.boxes.shown.size(), 2u);
    EXPECT_NE(sheet.host.boxes.shown[1].text.find("Baud rate"), std::string::npos);
  }
}

TEST(TypedValueTest, EnterCapsDelayCountsAndTheCodecBitCount) {
  struct Case {
    bool withEpdc7;
    const char* row;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {false, "Delay Count bits PWM 1", "300", "127"},  {false, "Delay Count bits PWM 1", "127", "127"},
      {false, "Delay Count bits PWM 1", "", "0"},       {true, "Delay Count bits EPWM 1", "300", "255"},
      {true, "Delay Count bits EPWM 1", "200", "200"},  {false, "Delay Count bits EPWM 1", "200", "127"},
      {false, "Bit", "30", "24"},                       {false, "Bit", "20", "20"},
      {false, "Bit", "", "0"},                          {false, "Baud rate", "300", "300"},
      {false, "Bit", "2.5e3", "2.5e3"},                 {false, "Delay Count bits PWM 1", "1e9", "1e9"},
  };
  for (const Case& c : cases) {
    ProjectModel model = c.withEpdc7
                             ? ProjectWithDevice("epdc7", "sfr@PWM1CON@1C@EPDC0@EPDC1@EPDC2@EPDC3@EPDC4@EPDC5@EPDC6@EPDC7@rw\n")
                             : ProjectWith("16F84A");
    model.Mm53200Settings.Bit53200 = 9;
    model.PwmSettings.PwmDelay[1] = 9;
    Sheet sheet(model, DemoPages());
    sheet.context.currentPageKey = "ccp";
    EXPECT_EQ(CommitTypedValue(sheet.context, c.row, c.typed), c.stored) << c.row << " " << c.typed;
    const std::string row = c.row;
    // A whole-number row stores the leading number: "2.5e3" is 2.
    if (row == "Bit") {
      EXPECT_EQ(model.Mm53200Settings.Bit53200, NumericEntry(c.stored));
    }
    if (row == "Delay Count bits PWM 1") {
      EXPECT_EQ(model.PwmSettings.PwmDelay[1], NumericEntry(c.stored));
    }
    if (row == "Delay Count bits EPWM 1") {
      EXPECT_EQ(model.PwmSettings.EPwmDelay[1], vb::Val(c.stored));
    }
    if (row == "Baud rate") {
      EXPECT_EQ(model.Rs232Settings.Cob3, c.stored);
    }
  }
}

TEST(TypedValueTest, LeadingNumbersHaveNoExponent) {
  struct Case {
    std::string text;
    long entry;
  };
  const Case cases[] = {{"2.5e3", 2},  {"3.5E3", 4},  {"12abc", 12}, {"7d2", 7},       {" 42", 42},
                        {"-6", -6},    {"&H1F", 31},  {"", 0},       {"e5", 0},        {"1e308", 1},
                        {std::string(400, '9'), LONG_MAX}};
  for (const Case& c : cases) EXPECT_EQ(NumericEntry(c.text), c.entry) << c.text;
}

TEST(TypedValueTest, CharactersTheEditorKeeps) {
  struct Case {
    const char* page;
    const char* row;
    char typed;
    bool kept;
  };
  const Case cases[] = {
      {"rs232", "Baud rate", '7', true},         {"rs232", "Baud rate", 'a', false},
      {"rs232", "Baud rate", '\b', true},        {"rs232", "Baud rate", '.', false},
      {"rs232", "Baud rate", '-', false},        {"usb", "Company name", 'a', true},
      {"USB", "Company name", '"', true},        {" usb", "Company name", 'a', false},
      {"genopt", "Vector_Start", 'f', true},     {"genopt", "Vector_High_Priority_ISR", 'B', true},
      {"genopt", "Vector_Low_Priority_ISR", 'G', false}, {"genopt", "Oscillator: Hz", 'A', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypedCharacterAccepted(c.page, c.row, c.typed), c.kept) << c.page << " " << c.row << " " << c.typed;
}

}  // namespace
}  // namespace veldrano::sheet
