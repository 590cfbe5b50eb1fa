#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/lists/processor_list.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Sheet;
using Texts = std::vector<std::string>;

Texts ItemTexts(const ChoiceList& list) {
  Texts texts;
  for (const ChoiceItem& item : list.items) texts.push_back(item.text);
  return texts;
}

Texts Open(ProjectModel& model, const char* key) {
  Sheet sheet(model, SheetPages());
  std::optional<ChoiceList> list = OpenChoiceList(sheet.context, key);
  return list ? ItemTexts(*list) : Texts{"<no list>"};
}

TEST(ChoiceTextTest, CodeNamesTheItemAtCodePlusOne) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  struct Case {
    long code;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {0, "abidisabi", "False"}, {1, "abidisabi", "True"},   {2, "abidisabi", ""},  {-1, "abidisabi", ""},
      {1, "ABIDISABI", "True"},  {8, "SSPmode", "I 2 C Master Mode, clock = FOSC / (4 * (SSPADD+1) )"},
      {1, "tmr3ccp1", "Timer3 is source for  CCP2/ECCP1 and Timer1 for  CCP1"},
      {15, "pcfg", "1111"},      {2, "memkbit", "256"},     {0, "nosuchkey", ""},  {0, "", ""},
      {0, "porte7", ""},         {0, "font", ""},           {0, "qordev", ""},     {0, "wpu3", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoiceText(sheet.context, c.code, c.key), c.text) << c.key << " " << c.code;
}

TEST(ChoiceDispatchTest, TheChoiceButtonOpensTheListOfTheRowsKey) {
  ProjectModel model = ProjectWith("16F877A");
  EXPECT_EQ(Open(model, ""), Texts{"<no list>"});
  EXPECT_EQ(Open(model, "com"), Texts{"<no list>"});
  EXPECT_EQ(Open(model, "COM"), Texts{"<no list>"});
  EXPECT_TRUE(Open(model, "nosuchkey").empty());
  const Texts modes = Open(model, "SSPmode");
  ASSERT_EQ(modes.size(), 16u);
  EXPECT_EQ(std::count(modes.begin(), modes.end(), "Reserved"), 4);
  EXPECT_EQ(modes[9], "Reserved");

  Sheet sheet(model, SheetPages());
  ChoiceList sizes = *OpenChoiceList(sheet.context, "memkbit");
  EXPECT_EQ(sizes.column1Width, 1000);
  EXPECT_EQ(sizes.column2Width, 2000);
  EXPECT_EQ(sizes.items[1].subItem, "Kbit");
  EXPECT_FALSE(sizes.gridLines);
  ChoiceList truth = *OpenChoiceList(sheet.context, "abidisabi");
  EXPECT_EQ(truth.column1Width, kListWidth);
  EXPECT_EQ(truth.column2Width, 0);
}

TEST(ComputedListTest, BitRatesFollowTheOscillatorAndTheMasterHardware) {
  struct Case {
    const char* device;
    const char* oscillator;
    Texts items;
  };
  const Case cases[] = {
      {"16F877A", "4000000", {"100", "400"}},
      {"16F877A", "8000000", {"100", "400", "1000"}},
      {"16F84A", "20000000", {"104", "416", "1250"}},
      {"16F84A", "4000000", {"125", "250"}},
      {"16F84A", "32768", {}},
      {"16F877A", "", {""}},
      {"16F84A", "abc", {""}},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.OscillatorHz = c.oscillator;
    Sheet sheet(model, SheetPages());
    ChoiceList list = *OpenChoiceList(sheet.context, "bitrate");
    EXPECT_EQ(ItemTexts(list), c.items) << c.device << " " << c.oscillator;
    for (const ChoiceItem& item : list.items) EXPECT_EQ(item.subItem, item.text.empty() ? "" : "KHz");
  }
}

TEST(ComputedListTest, BaudRatesAndReferenceSteps) {
  ProjectModel model = ProjectWith("16F628A");
  const Texts baud = Open(model, "boud232");
  ASSERT_EQ(baud.size(), 11u);
  EXPECT_EQ(baud.front(), "300");
  EXPECT_EQ(baud[5], "9600");
  EXPECT_EQ(baud.back(), "307200");

  model.VrefSettings.VDD = 5;
  EXPECT_EQ(Open(model, "step"), (Texts{"0.16", "0.21"}));
  model.VrefSettings.VDD = 0;
  EXPECT_EQ(Open(model, "step"), Texts{""});
}

TEST(ComputedListTest, ReferenceVoltages) {
  struct Case {
    const char* device;
    double vdd, vss;
    int source, step;
    Texts items;
  };
  const Texts low = {"0",    ".208", ".416", ".624", ".832", "1.04", "1.248", "1.456",
                     "1.664", "1.872", "2.08", "2.288", "2.496", "2.704", "2.912", "3.12"};
  const Texts high = {"1.25",  "1.406", "1.562", "1.718", "1.874", "2.03",  "2.186", "2.342",
                      "2.498", "2.654", "2.81",  "2.966", "3.122", "3.278", "3.434", "3.59"};
  Texts fourVolts;
  for (int i = 0; i < 15; ++i) fourVolts.push_back(vb::CStr(vb::Round(i * 0.167, 3)));
  const Case cases[] = {
      {"16F628A", 5, 0, 0, 1, low},
      {"16F628A", 5, 0, 0, 0, high},
      {"16F628A", 0, 0, 0, 1, {""}},
      {"18F4520", 5, 5, 0, 1, {}},          // CVRSS, external span 0
      {"18F4520", 5, 1, 0, 1, fourVolts},   // 15 items: the rounded step 0.167 passes the end
      {"18F4520", 5, 1, 1, 1, low},         // Vdd - Vss source: the span is VDD again
      {"16F628A", 0.01, 0, 0, 1, {}},       // the step rounds to 0: no items, no endless list
      {"16F628A", 0.012, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.VrefSettings.VDD = c.vdd;
    model.VrefSettings.VSS = c.vss;
    model.VrefSettings.SOURCE = static_cast<uint8_t>(c.source);
    model.VrefSettings.STEP = static_cast<int16_t>(c.step);
    EXPECT_EQ(Open(model, "vref"), c.items) << c.device << " " << c.vdd << " " << c.vss << " " << c.step;
  }
  EXPECT_EQ(fourVolts.back(), "2.338");
}

TEST(ComputedListTest, DeviceDependentLists) {
  ProjectModel timer02 = ProjectWithDevice("timer02", "sfr@TMR0@01@rw\nsfr@TMR2@11@rw\n");
  EXPECT_EQ(Open(timer02, "timeout"), (Texts{"Disabled", "TMR0", "TMR2"}));
  {
    Sheet sheet(timer02, SheetPages());
    EXPECT_EQ(ChoiceText(sheet.context, 2, "timeout"), "TMR2");
  }
  ProjectModel p18 = ProjectWith("18F452");
  EXPECT_EQ(Open(p18, "timeout"), (Texts{"Disabled", "TMR0", "TMR1", "TMR2", "TMR3"}));
  EXPECT_EQ(Open(p18, "scs"),
            (Texts{"Clock source defined by CONFIG FOSC<2:0>", "Internal oscillator is used for system clock"}));
  EXPECT_TRUE(Open(p18, "ircf").empty());

  ProjectModel p88 = ProjectWith("16F88");
  EXPECT_EQ(Open(p88, "scs").size(), 3u);
  const Texts ircf = Open(p88, "ircf");
  ASSERT_EQ(ircf.size(), 8u);
  EXPECT_EQ(ircf.front(), "31 kHz (INTRC source drives clock directly)");
  EXPECT_EQ(ircf.back(), "8 MHz");

  ProjectModel p84 = ProjectWith("16F84A");
  EXPECT_TRUE(Open(p84, "scs").empty());
  Sheet sheet(p84, SheetPages());
  EXPECT_EQ(ChoiceText(sheet.context, 0, "scs"), "");
}

TEST(ProcessorListTest, KeepsDeviceFilesOfTheFourFamilies) {
  const std::filesystem::path folder = testing::ScratchFolder("sheet_processors");
  for (const char* name : {"qor16fq01.dev", "QOR18FQ01.DEV", "qor10fq02.Dev", "qor24fq01.dev", "qor16fq01.inc",
                           "qor18fj01.dev", "qor18FJ02.dev", "qor.dev", "QorDevice.dev", ".qor16fq03.dev",
                           "qor1.dev"})
    testing::WriteText(folder / "device" / name, "");
  std::filesystem::create_directories(folder / "device" / "qor16fq04.dev");
  Texts found = ListDeviceFolder(folder);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Texts{"10fq02", "16fq01", "18FQ01"}));

  EXPECT_TRUE(ListDeviceFolder(testing::ScratchFolder("sheet_no_device_folder")).empty());

  ProjectModel model = ProjectWith();
  Sheet sheet(model, SheetPages());
  sheet.context.programFolder = folder;
  EXPECT_EQ(OpenChoiceList(sheet.context, "QORDEV")->items.size(), 3u);
}

}  // namespace
}  // namespace veldrano::sheet
