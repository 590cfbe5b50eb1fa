/*
 * Opens the pin choice lists by editor key and compares their texts, sub-items and ticks with the
 * device's register map and the project settings. Each test builds a ProjectModel from a named
 * processor or from "sfr@" records and hands it to Open. Some loaders also write into the model,
 * so those tests read the GP2 enable, the analog digits or the register bits after Open returns.
 * The last test sends the digits through a settings file.
 */
#include "veldrano/sheet/lists/pin_lists.h"

#include <gtest/gtest.h>

#include "veldrano/project/model/settings_file.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using Texts = std::vector<std::string>;

// The vectors run in parallel: index n in each belongs to the nth item, so a test can compare a
// whole column at once.
struct Shown {
  Texts texts;
  Texts subItems;
  std::vector<bool> checked;
};

// The Sheet is new on each call but the model is the caller's own, so what a loader writes into it
// stays visible afterwards. The key must name a list, because the result is dereferenced at once.
Shown Open(ProjectModel& model, const char* key) {
  Sheet sheet(model, SheetPages());
  Shown shown;
  const ChoiceList list = *OpenChoiceList(sheet.context, key);
  for (const ChoiceItem& item : list.items) {
    shown.texts.push_back(item.text);
    shown.subItems.push_back(item.subItem);
    shown.checked.push_back(item.checked);
  }
  return shown;
}

// A missing bit gives -99, so it fails a comparison with 0 instead of passing for a cleared bit.
int16_t BitValue(ProjectModel& model, const char* bit) {
  const RegisterMapCell* cell = DeviceQuery(model).BitCell(bit);
  return cell == nullptr ? -99 : cell->BitValue;
}

// PORTB with eight pins, PORTC with four, and the pull-ups of PORTB.
const char* kPortsDevice =
    "sfr@PORTB@06@RB0@RB1@RB2@RB3@RB4@RB5@RB6@RB7@rw\n"
    "sfr@PORTC@07@RC0@RC1@RC2@RC3@-@-@-@-@rw/rw/rw/rw/u/u/u/u\n"
    "sfr@WPUB@15@WPUB0@WPUB1@WPUB2@WPUB3@WPUB4@WPUB5@WPUB6@WPUB7@rw\n";

// Sixteen analog-select bits in ANSEL and ANSELH, an A/D converter, and a
// PCFG4 bit only where asked.
std::string AnalogDevice(bool withPcfg4) {
  std::string records =
      "sfr@ADCON0@1F@ADON@GO@CHS0@CHS1@CHS2@CHS3@ADCS0@ADCS1@rw\n"
      "sfr@ANSEL@18@ANS0@ANS1@ANS2@ANS3@ANS4@ANS5@ANS6@ANS7@rw\n"
      "sfr@ANSELH@19@ANS8@ANS9@ANS10@ANS11@ANS12@ANS13@ANS14@ANS15@rw\n";
  // PCFG4 is the bit that makes "listw" offer the port-configuration items, even with ANSEL and
  // ANSELH present.
  if (withPcfg4) records += "sfr@ADCON1@1E@PCFG0@PCFG1@PCFG2@PCFG3@PCFG4@-@-@-@rw\n";
  return records;
}

// The software I2C lines' list leaves out the pins the chip cannot drive.
TEST(PinListTest, DrivablePinsLeaveOutInputOnlyPins) {
  struct Row {
    const char* device;
    Texts pins;  // of the first port listed
  };
  // The gaps are the input-only pins: GPIO,3 on the 12F675 and PORTA,5 on the 16F628A.
  const Row rows[] = {
      {"12F675", {"GPIO,0", "GPIO,1", "GPIO,2", "GPIO,4", "GPIO,5"}},
      {"16F628A", {"PORTA,0", "PORTA,1", "PORTA,2", "PORTA,3", "PORTA,4", "PORTA,6", "PORTA,7"}},
      {"16F84A", {"PORTA,0", "PORTA,1", "PORTA,2", "PORTA,3", "PORTA,4"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    ProjectModel model = ProjectWith(row.device);
    Texts first;
    // Five characters are enough to tell the ports apart: "PORTA" and "PORTB" differ in the fifth.
    for (const std::string& pin : Open(model, "porteio").texts)
      if (pin.substr(0, 5) == row.pins.front().substr(0, 5)) first.push_back(pin);
    EXPECT_EQ(first, row.pins);
  }
}

TEST(PinListTest, PinsAndGroupsFollowTheNamedPinsOfEachPort) {
  ProjectModel gpio = ProjectWith("12F675");
  // The first index, 0, is GPIO here and the second is the pin; 1 reads "Input" and 0 "Output".
  // Entries 6 and 7 have no pin to show.
  gpio.PinDirection[0] = {1, 0, 1, 1, 0, 0, 0, 0};
  const Shown pins = Open(gpio, "porte07");
  EXPECT_EQ(pins.texts, (Texts{"GPIO,0", "GPIO,1", "GPIO,2", "GPIO,3", "GPIO,4", "GPIO,5"}));
  EXPECT_EQ(pins.subItems, (Texts{"Input", "Output", "Input", "Input", "Output", "Output"}));
  // Six pins fill 0 to 3 but not 4 to 7, so only the low half is offered, and no whole port.
  EXPECT_EQ(Open(gpio, "porte4").texts, Texts{"GPIO0/3"});
  EXPECT_EQ(Open(gpio, "porte0447").texts, Texts{"GPIO0/3"});
  EXPECT_TRUE(Open(gpio, "porte7").texts.empty());

  ProjectModel ports = ProjectWithDevice("ports", kPortsDevice);
  EXPECT_EQ(Open(ports, "porte07").texts.size(), 12u);
  EXPECT_EQ(Open(ports, "porte07").texts[8], "PORTC,0");
  // A group needs all its pins: PORTC with four gets its low half only. "porte4" adds the whole
  // port after the halves, "porte0447" does not.
  EXPECT_EQ(Open(ports, "porte4").texts, (Texts{"PORTB0/3", "PORTB4/7", "PORTB0/7", "PORTC0/3"}));
  EXPECT_EQ(Open(ports, "porte0447").texts, (Texts{"PORTB0/3", "PORTB4/7", "PORTC0/3"}));
  EXPECT_EQ(Open(ports, "porte7").texts, Texts{"PORTB0/7"});

  // Ports A to E of a larger device, GPIO-less: PORTA has six pins, PORTE three.
  ProjectModel large = ProjectWith("16F877A");
  EXPECT_EQ(Open(large, "porte7").texts, (Texts{"PORTB0/7", "PORTC0/7", "PORTD0/7"}));
  EXPECT_EQ(Open(large, "porte4").texts.front(), "PORTA0/3");
  EXPECT_EQ(Open(large, "porte07").texts.front(), "PORTA,0");
}

TEST(PinListTest, PullUpsAreCheckedFromTheProject) {
  ProjectModel gpio = ProjectWith("12F675");
  gpio.WeakPullUp[0][2] = 1;
  const Shown small = Open(gpio, "wpu");
  // GPIO 3 has no pull-up item, so from there on item index and pin number differ: item 3 is pin
  // 4.
  EXPECT_EQ(small.texts, (Texts{"GPIO /0", "GPIO /1", "GPIO /2", "GPIO /4", "GPIO /5"}));
  EXPECT_EQ(small.checked, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(small.subItems[2], kPullUpEnabled);
  EXPECT_EQ(small.subItems[0], kPullUpDisabled);

  ProjectModel ports = ProjectWithDevice("pullups", kPortsDevice);
  ports.WeakPullUp[1][3] = 1;
  const Shown portB = Open(ports, "wpu3");
  ASSERT_EQ(portB.texts.size(), 8u);
  EXPECT_EQ(portB.texts[3], "PORTB/3");
  EXPECT_TRUE(portB.checked[3]);

  Sheet sheet(ports, SheetPages());
  const ChoiceList list = *OpenChoiceList(sheet.context, "wpu");
  EXPECT_TRUE(list.checkBoxes);
  EXPECT_EQ(ResolveColumnWidth(list.column2Width, 4000), 4000 - 1100 - 400);
}

TEST(PinListTest, Gp2ListsTheAnalogInputs) {
  ProjectModel plain = ProjectWith("16F877A");  // AN bits, no ANSEL
  // Set beforehand, so that the check after loading can tell whether the list cleared it.
  plain.GP2.Enable = true;
  EXPECT_EQ(Open(plain, "gp2list").texts, (Texts{"AN0", "AN1", "AN2", "AN3", "AN4", "AN5", "AN6", "AN7"}));
  EXPECT_TRUE(plain.GP2.Enable);

  ProjectModel ansel = ProjectWith("12F675");  // only the inputs configured as analog
  DeviceQuery(ansel).BitCell("ANS1")->BitValue = 1;
  DeviceQuery(ansel).BitCell("ANS3")->BitValue = 1;
  EXPECT_EQ(Open(ansel, "gp2list").texts, (Texts{"ANS1", "ANS3"}));

  // The AN names still give items, but the records hold no ADCON0, so loading must clear the
  // enable.
  ProjectModel noAdc = ProjectWithDevice("no_adc", "sfr@PORTA@05@AN0@AN1@-@-@-@-@-@-@rw\n");
  noAdc.GP2.Enable = true;
  EXPECT_EQ(Open(noAdc, "gp2list").texts, (Texts{"AN0", "AN1"}));
  EXPECT_FALSE(noAdc.GP2.Enable);
}

TEST(PinListTest, AnalogPinsComeFromTheKeptDigits) {
  ProjectModel model = ProjectWith("12F675");
  model.PinoutSettings.AppAnsel = "101";
  const Shown shown = Open(model, "listw");
  // Eight zeros go in front of the three digits. The last digit belongs to ANS0, so "101" ticks
  // ANS0 and ANS2.
  EXPECT_EQ(model.PinoutSettings.AppAnsel, "00000000101");
  EXPECT_EQ(shown.texts, (Texts{"ANS0", "ANS1", "ANS2", "ANS3"}));
  EXPECT_EQ(shown.checked, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(shown.subItems, (Texts{kAnalogInput, kDigitalIo, kAnalogInput, kDigitalIo}));
  EXPECT_EQ(BitValue(model, "ANS2"), 1);
  EXPECT_EQ(BitValue(model, "ANS3"), 0);

  struct Case {
    const char* kept;
    const char* padded;
  };
  // The padding adds eight zeros and does not fill up to a fixed length: eight digits become
  // sixteen, while the longest string stays as it is.
  for (const Case& c : {Case{"", "00000000"}, Case{"11111111", "0000000011111111"},
                        Case{"10000000000000001", "10000000000000001"}}) {
    ProjectModel m = ProjectWith("12F675");
    m.PinoutSettings.AppAnsel = c.kept;
    Open(m, "listw");
    EXPECT_EQ(m.PinoutSettings.AppAnsel, c.padded) << c.kept;
  }

  // Port-configuration bits replace the analog-select items; a tick means digital.
  ProjectModel both = ProjectWithDevice("pcfg4", AnalogDevice(true));
  // Bits 1 and 4 are set, which ticks PCFG1 and PCFG4.
  both.PinoutSettings.IndOLDopt = 0b10010;
  const Shown pcfg = Open(both, "listw");
  EXPECT_EQ(pcfg.texts, (Texts{"PCFG0", "PCFG1", "PCFG2", "PCFG3", "PCFG4"}));
  EXPECT_EQ(pcfg.checked, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_EQ(pcfg.subItems[1], kDigitalIo);
  EXPECT_EQ(pcfg.subItems[0], kAnalogInput);
}

TEST(PinListTest, AnalogInputsAboveSevenSurviveASaveAndReload) {
  const std::filesystem::path folder = testing::ScratchFolder("sheet_ansel_reload");
  ProjectModel saved = ProjectWithDevice("ansel16", AnalogDevice(false));
  saved.ProjectPath = (folder / "p.MPT").string();
  // The leftmost digit is input 15, so the ones at string positions 2, 6 and 15 are inputs 13, 9
  // and 0.
  saved.PinoutSettings.AppAnsel = "0010001000000001";  // inputs 0, 9 and 13
  MemoryMessageBox boxes;
  ASSERT_TRUE(SaveProjectSettings(saved, boxes).ok());

  // The second model takes over nothing but the path, so the ticks below have to come from the
  // saved file.
  ProjectModel reloaded = ProjectWithDevice("ansel16", AnalogDevice(false));
  reloaded.ProjectPath = saved.ProjectPath;
  NullProjectObserver observer;
  LoadProjectSettings(reloaded, false, observer);
  const Shown shown = Open(reloaded, "listw");
  ASSERT_EQ(shown.texts.size(), 16u);
  for (int n = 0; n < 16; ++n) {
    const bool analog = n == 0 || n == 9 || n == 13;
    EXPECT_EQ(shown.checked[static_cast<std::size_t>(n)], analog) << n;
    // Opening the list also writes the ANS bits, so they must agree with the ticks, across ANSEL
    // and ANSELH alike.
    EXPECT_EQ(BitValue(reloaded, ("ANS" + std::to_string(n)).c_str()), analog ? 1 : 0) << n;
  }
}

}  // namespace
}  // namespace veldrano::sheet
