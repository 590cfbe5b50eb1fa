// The keypad, dot-matrix, GP2, 1-Wire, counters, stepper, MM53200 and serial
// display pages: their rows for a new project and by device, and the store
// rules of their rows.
#include <gtest/gtest.h>

#include <limits>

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
using testing::ProjectWithDevice;
using testing::Sheet;
using testing::Values;

// A page's rows as "name=value [key]"; a header as "[value]".
std::vector<std::string> Shown(const SheetPage& page) {
  std::vector<std::string> rows;
  for (const SheetRow& row : page.rows)
    rows.push_back(row.name.empty() ? "[" + row.value + "]" : row.name + "=" + row.value + " [" + row.editorKey + "]");
  return rows;
}

TEST(SmallPages, NewProjectRows) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* key;
    int pageNumber;
    Rows rows;
  };
  const Case cases[] = {
      {"keypad", 9, {"[Keypad (4x4)]", "Enabled=False [abidisabi]", "Connections=Configuration [com]"}},
      {"matrix",
       8,
       {"[4-Character 5 x 7 Dot Matrix]", "Pin RD= [porte07]", "Pin CE1= [porte07]", "Pin A2= [porte07]",
        "Pin A1= [porte07]", "Pin A0= [porte07]", "Pin WR= [porte07]", "Quantity of Chip=1 [bit12]",
        "Data Bus= [porte7]", "Enabled=False [abidisabi]"}},
      {"1wire", 19, {"[DALLAS 1-wire communication protocol]", "DQ-Pin= [porte07]", "Enabled=False [abidisabi]"}},
      {"mm53200",
       15,
       {"[Codec MM53200]", "Phase=0 [zerouno]", "Bit=0 [text]", "Port RX input= [porte07]",
        "Port TX output= [porte07]", "Frequency Hz=0 [text]", "Enabled=False [abidisabi]"}},
      {"display",
       13,
       {"[Serial Display NSM4202 EOLA 435]", "Pin 3 Data enable= [porte07]", "Pin 4 Serial data= [porte07]",
        "Pin 5 Clock= [porte07]", "Clock Frequency Hz=500000 [text]", "Enabled=False [abidisabi]"}},
  };
  for (const char* device : {"16F877A", "12F675"}) {
    for (const Case& c : cases) {
      ProjectModel model = ProjectWith(device);
      Sheet sheet(model, SheetPages());
      const SheetPage page = BuildPage(sheet.context, c.key, c.key);
      EXPECT_EQ(Shown(page), c.rows) << device << " " << c.key;
      for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, std::to_string(c.pageNumber)) << c.key;
      EXPECT_EQ(page.rows[0].fore, kHeaderTextColour) << c.key;
      for (std::size_t r = 1; r < page.rows.size(); ++r) EXPECT_EQ(page.rows[r].nameBack, kStandardColour) << c.key;
    }
  }
}

TEST(SmallPages, StepperPageHasTwelveRowsOnEveryDevice) {
  for (const char* device : {"16F877A", "12F675", "18F4550"}) {
    ProjectModel model = ProjectWith(device);
    Sheet sheet(model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "stepper", "Stepper motors");
    ASSERT_EQ(page.rows.size(), 12u) << device;
    EXPECT_EQ(Shown(page)[0], "[Motor1]");
    EXPECT_EQ(Shown(page)[8], "[Motor3]");
    EXPECT_EQ(Shown(page)[9], "Enabled Motor3=False [abidisabi]");
    EXPECT_EQ(Shown(page)[10], "Connection Motor3= [porte0447]");
    EXPECT_EQ(Shown(page)[11], "Clock Frequency Hz Motor3= [text]");
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "14");
  }
}

TEST(SmallPages, CountersFollowThePortChangeInterrupt) {
  struct Case {
    const char* name;
    ProjectModel model;
    std::vector<std::string> headers;
  };
  Case cases[] = {
      {"16F877A",
       ProjectWith("16F877A"),
       {"[Count0 on PORTB,4 / GPIO,0]", "[Count1 on PORTB,5 / GPIO,1]", "[Count2 on PORTB,6 / GPIO,2]",
        "[Count3 on PORTB,7 / GPIO,3]"}},
      {"12F675", ProjectWith("12F675"),
       {"[Count0 on PORTB,4 / GPIO,0]", "[Count1 on PORTB,5 / GPIO,1]", "[Count3 on PORTB,7 / GPIO,3]"}},
      {"PORTB without RBIF", ProjectWithDevice("counters_norbif", "sfr@PORTB@06@RB0@RB1@RB2@RB3@RB4@RB5@RB6@RB7@rw\n"),
       {"[Counter Unimplemented]"}},
  };
  for (Case& c : cases) {
    Sheet sheet(c.model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "contatori", "Counter");
    std::vector<std::string> headers;
    for (const std::string& row : Shown(page))
      if (row[0] == '[') headers.push_back(row);
    EXPECT_EQ(headers, c.headers) << c.name;
    const std::size_t counters = headers.size() == 1 ? 0 : headers.size();
    EXPECT_EQ(page.rows.size(), counters == 0 ? 1 : 4 * counters) << c.name;
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "12") << c.name;
    if (counters == 0) continue;
    const auto values = Values(page);
    EXPECT_EQ(values.at("Enabled Count0"), "False");
    EXPECT_EQ(values.at("Resolution Count1"), "8 Bit");
    EXPECT_EQ(values.at("Edge Count3"), "Falling edge");
    EXPECT_EQ(values.count("Edge Count2"), counters == 4 ? 1u : 0u) << c.name;
  }
}

TEST(SmallPages, CounterStores) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Enabled Count3", "True", "contatori", 2);
  StoreSetting(sheet.context, "Resolution Count0", "24 Bit", "contatori", 3);
  StoreSetting(sheet.context, "Edge Count1", "Rising edge", "contatori", 2);
  EXPECT_EQ(model.CounterSettings[3].ENABLE, 1) << "1, not -1";
  EXPECT_EQ(model.CounterSettings[0].BIT, 2);
  EXPECT_EQ(model.CounterSettings[1].EDGE, 1);
  EXPECT_EQ(model.CounterSettings[0].ENABLE, 0);
  const auto values = Values(BuildPage(sheet.context, "contatori", "Counter"));
  EXPECT_EQ(values.at("Enabled Count3"), "True");
  EXPECT_EQ(values.at("Resolution Count0"), "24 Bit");
  EXPECT_EQ(values.at("Edge Count1"), "Rising edge");
  StoreSetting(sheet.context, "Enabled Count3", "False", "contatori", 1);
  EXPECT_EQ(model.CounterSettings[3].ENABLE, 0);
  model.CounterSettings[2].BIT = 7;  // beyond the list
  EXPECT_EQ(Values(BuildPage(sheet.context, "contatori", "Counter")).at("Resolution Count2"), "");
}

TEST(SmallPages, Gp2RowsFollowTheAnalogInputs) {
  struct Case {
    const char* name;
    ProjectModel model;
    std::vector<std::string> names;
  };
  Case cases[] = {
      {"no ADCON0", ProjectWithDevice("gp2_none", "sfr@PORTA@05@RA0@RA1@RA2@RA3@-@-@-@-@rw\n"), {"", ""}},
      {"ANS0 ANS1 ANS4",
       ProjectWithDevice("gp2_ans",
                         "sfr@ADCON0@1F@ADON@-@-@-@-@-@-@-@rw\nsfr@ANSEL@1E@ANS0@ANS1@-@-@ANS4@-@-@-@rw\n"),
       {"", "Pin meter 0", "Pin meter 1", "Pin meter 4", "Enabled"}},
      {"16F877A", ProjectWith("16F877A"),
       {"", "Pin meter 0", "Pin meter 1", "Pin meter 2", "Pin meter 3", "Pin meter 4", "Pin meter 5", "Pin meter 6",
        "Pin meter 7", "Enabled"}},
  };
  for (Case& c : cases) {
    Sheet sheet(c.model, SheetPages());
    const SheetPage page = BuildPage(sheet.context, "gp2", "GP2 Sharp");
    EXPECT_EQ(Names(page), c.names) << c.name;
    EXPECT_EQ(page.rows[0].value, "GP2D12 Distance Measuring Sensors");
    if (c.names.size() == 2) {
      EXPECT_EQ(page.rows[1].value, "Unimplemented");
      EXPECT_EQ(page.rows[1].description, "Unimplemented");
      EXPECT_EQ(page.rows[1].nameBack, kGridLineColour);
    }
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "18") << c.name;
  }
}

TEST(SmallPages, SensorAndBusStores) {
  ProjectModel model = ProjectWith("18F4550");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Pin meter 12", "AN12", "gp2", 13);
  EXPECT_EQ(model.GP2.MMpin[12], "AN12");
  EXPECT_EQ(model.GP2.MMpin[2], "");
  EXPECT_EQ(FindRow(BuildPage(sheet.context, "gp2", "GP2 Sharp"), "Pin meter 12")->value, "AN12");
  StoreSetting(sheet.context, "Enabled", "True", "gp2", 2);
  EXPECT_TRUE(model.GP2.Enable);

  model.GP2.Enable = false;
  StoreSetting(sheet.context, "DQ-Pin", "PORTB,3", "1wire", 5);
  StoreSetting(sheet.context, "Enabled", "True", "1wire", 2);
  EXPECT_EQ(model.OWire.DQpin, "PORTB,3");
  EXPECT_TRUE(model.OWire.Enable);
  EXPECT_FALSE(model.GP2.Enable);
  EXPECT_EQ(Values(BuildPage(sheet.context, "1wire", "1-Wire")).at("Enabled"), "True");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

TEST(SmallPages, MatrixStores) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  const std::pair<const char*, std::string MatrixSettings::*> pins[] = {
      {"Pin RD", &MatrixSettings::Rd}, {"Pin CE1", &MatrixSettings::Ce1}, {"Pin A2", &MatrixSettings::A2},
      {"Pin A1", &MatrixSettings::A1}, {"Pin A0", &MatrixSettings::A0},   {"Pin WR", &MatrixSettings::Wr},
      {"Data Bus", &MatrixSettings::Bus},
  };
  int bit = 0;
  for (const auto& [row, field] : pins) {
    const std::string pin = "PORTE," + std::to_string(bit++);
    StoreSetting(sheet.context, row, pin, "matrix", 1);
    EXPECT_EQ(model.Matrix.*field, pin) << row;
  }
  StoreSetting(sheet.context, "Quantity of Chip", "2", "matrix", 2);
  EXPECT_EQ(model.Matrix.Qta, 2);
  StoreSetting(sheet.context, "Enabled", "True", "display", 2);
  EXPECT_FALSE(model.Matrix.Enable) << "another page's Enabled";
  StoreSetting(sheet.context, "Enabled", "True", "matrix", 2);
  EXPECT_TRUE(model.Matrix.Enable);
  const auto values = Values(BuildPage(sheet.context, "matrix", "Dot Matrix"));
  EXPECT_EQ(values.at("Quantity of Chip"), "2");
  EXPECT_EQ(values.at("Pin WR"), "PORTE,5");
  EXPECT_EQ(values.at("Enabled"), "True");
}

TEST(SmallPages, StepperStores) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "stepper";
  StoreSetting(sheet.context, "Enabled Motor2", "True", "stepper", 2);
  StoreSetting(sheet.context, "Connection Motor3", "PORTB4/7", "stepper", 4);
  EXPECT_EQ(CommitTypedValue(sheet.context, "Clock Frequency Hz Motor1", "200"), "200");
  EXPECT_EQ(model.Mot[1].Enable, 1) << "1, not -1";
  EXPECT_EQ(model.Mot[2].Port, "PORTB4/7");
  EXPECT_EQ(model.Mot[0].Freq, "200");
  EXPECT_EQ(model.Mot[0].Enable, 0);
  EXPECT_EQ(Values(BuildPage(sheet.context, "stepper", "Stepper motors")).at("Enabled Motor2"), "True");
  EXPECT_EQ(CommitTypedValue(sheet.context, "Clock Frequency Hz Motor1", ""), "0");
  EXPECT_EQ(model.Mot[0].Freq, "0");
}

TEST(SmallPages, CodecStoresAndLimits) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "mm53200";
  Mm53200Settings& codec = model.Mm53200Settings;
  struct Typed {
    const char* row;
    const char* text;
    const char* shown;
  };
  const Typed typed[] = {
      {"Bit", "30", "24"}, {"Bit", "20", "20"}, {"Bit", "", "0"}, {"Frequency Hz", "1200", "1200"},
      // Beyond the field the frequency keeps its largest value.
      {"Frequency Hz", "99999999999", "2147483647"},
  };
  for (const Typed& t : typed) {
    CommitTypedValue(sheet.context, t.row, t.text);
    EXPECT_EQ(Values(BuildPage(sheet.context, "mm53200", "Codec MM53200")).at(t.row), t.shown) << t.row << " " << t.text;
  }
  EXPECT_EQ(codec.Freq53200, std::numeric_limits<int32_t>::max());
  StoreSetting(sheet.context, "Phase", "1", "mm53200", 2);
  StoreSetting(sheet.context, "Port RX input", "PORTB,0", "mm53200", 9);
  StoreSetting(sheet.context, "Port TX output", "PORTB,1", "mm53200", 10);
  StoreSetting(sheet.context, "Enabled", "True", "mm53200", 2);
  EXPECT_EQ(codec.Sinc53200, 1);
  EXPECT_EQ(codec.Port53200, "PORTB,0");
  EXPECT_EQ(codec.PortTX53200, "PORTB,1");
  EXPECT_TRUE(codec.Abi53200);
  EXPECT_EQ(Values(BuildPage(sheet.context, "mm53200", "Codec MM53200")).at("Enabled"), "True");
}

TEST(SmallPages, DisplayAndKeypadFlagsHoldOne) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  model.DisplaySettings.COB6[3] = "PORTD,7";
  StoreSetting(sheet.context, "Pin 4 Serial data", "PORTA,2", "display", 3);
  StoreSetting(sheet.context, "Clock Frequency Hz", "250000", "display", 0);
  StoreSetting(sheet.context, "Enabled", "True", "display", 2);
  EXPECT_EQ(model.DisplaySettings.COB6, (std::array<std::string, 4>{"", "PORTA,2", "", "PORTD,7"}));
  EXPECT_EQ(model.DisplaySettings.TEXT5, "250000");
  EXPECT_EQ(model.DisplaySettings.DispEnable, 1) << "1, not -1";
  for (int16_t stored : {-1, 2}) {
    model.DisplaySettings.DispEnable = stored;
    EXPECT_EQ(Values(BuildPage(sheet.context, "display", "Serial Display")).at("Enabled"), "True") << stored;
  }

  StoreSetting(sheet.context, "Enabled", "True", "keypad", 2);
  EXPECT_EQ(model.KeypadSettings.KeybEnable, 1) << "1, not -1";
  EXPECT_EQ(Values(BuildPage(sheet.context, "keypad", "Keyboard")).at("Enabled"), "True");
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
}

TEST(SmallPages, BuildingTheKeypadPageClosesAnOpenKeypadWindow) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  BuildPage(sheet.context, "keypad", "Keyboard");
  EXPECT_EQ(sheet.host.keypadClosed, 0);
  model.ToolOpenFlags[5] = true;
  BuildPage(sheet.context, "keypad", "Keyboard");
  EXPECT_EQ(sheet.host.keypadClosed, 1);
}

}  // namespace
}  // namespace veldrano::sheet
