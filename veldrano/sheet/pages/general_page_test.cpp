// The general page's rows on real and made-up devices, its store rules and
// the origins file, and the device feature summary.
#include "veldrano/sheet/pages/general_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "common/profile_file.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/sheet/lists/choice_dispatch.h"
#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::ScratchFolder;
using testing::Names;
using testing::Sheet;
using testing::Values;

// Every test keeps its origins files in a folder of its own.
class GeneralPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    userFolder = ScratchFolder("general_page_user");
    ::setenv("XDG_CONFIG_HOME", userFolder.c_str(), 1);
  }
  std::filesystem::path userFolder;
};

SheetPage General(Sheet& sheet) { return BuildPage(sheet.context, "genopt", "Property"); }

const SheetRow* Row(const SheetPage& page, const std::string& name) { return testing::FindRow(page, name); }

TEST_F(GeneralPageTest, RowsOfRealDevicesInOrder) {
  struct Case {
    const char* device;
    std::vector<std::string> names;
  };
  const std::string array = "Max size 1\xB0" "array (byte/word/long) ";
  const Case cases[] = {
      {"16F877A",
       {"Device", "Vector_Start", "Vector_High_Priority_ISR", "Vector_Low_Priority_ISR", "Vdd range",
        "Oscillator: Hz", "Pull-up PORT/GPIO", "PAUSE Min=", "PAUSE Max=", array, "Peripheral features Module",
        "I/O Pins", "CCP 10 bit", "ADC Channels", "Timers", "Comparators", "USART", "MSSP", ""}},
      {"12F675",
       {"Device", "Vector_Start", "Vector_High_Priority_ISR", "Vector_Low_Priority_ISR", "Vdd range",
        "Oscillator: Hz", "Calibration bits", "Frequency Tuning bits", "Pull-up PORT/GPIO", "Weak PULL-UP Register",
        "PAUSE Min=", "PAUSE Max=", array, "Peripheral features Module", "I/O Pins", "ADC Channels", "Timers",
        "Comparators", ""}},
      {"16F88",
       {"Device", "Vector_Start", "Vector_High_Priority_ISR", "Vector_Low_Priority_ISR", "Vdd range",
        "Oscillator: Hz", "System Clock Select bits", "Internal Oscillator", "Frequency Tuning bits",
        "Pull-up PORT/GPIO", "PAUSE Min=", "PAUSE Max=", array, "Peripheral features Module", "I/O Pins",
        "CCP 10 bit", "ADC Channels", "Timers", "Comparators", "USART", "I2C/SPI", ""}},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const SheetPage page = General(sheet);
    EXPECT_EQ(Names(page), c.names) << c.device;
    EXPECT_EQ(page.PictureNumber(), 3);
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "3") << c.device << " " << row.name;
    const SheetRow& device = page.rows.front();
    EXPECT_EQ(device.value, std::string("Qor") + c.device);
    EXPECT_EQ(device.editorKey, "") << "the device is not chosen here";
    EXPECT_EQ(device.valueBack, 0xFFC0C0u);
    EXPECT_EQ(page.rows[1].valueBack, 0xC0FFFFu) << "origins are typed in";
    const SheetRow& last = page.rows.back();
    EXPECT_EQ(last.value, "Configuration Bits");
    EXPECT_EQ(last.fore, 0xFFFFFFu);
  }
}

TEST_F(GeneralPageTest, VectorOriginsFollowIntconAndIpen) {
  struct Case {
    const char* device;
    const char* high;
    const char* low;
  };
  const Case cases[] = {{"16F877A", "004", ""}, {"18F452", "008", "018"}, {"16F54", "", ""}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const auto values = Values(General(sheet));
    EXPECT_EQ(values.at("Vector_Start"), "000") << c.device;
    EXPECT_EQ(values.at("Vector_High_Priority_ISR"), c.high) << c.device;
    EXPECT_EQ(values.at("Vector_Low_Priority_ISR"), c.low) << c.device;
  }
}

TEST_F(GeneralPageTest, TypedOriginGoesToTheUsersOriginsFileAndIsReadBack) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Vector_High_Priority_ISR", "10", "genopt", 0);
  StoreSetting(sheet.context, "Vector_Low_Priority_ISR", "20", "genopt", 0);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
  const std::filesystem::path file = userFolder / "veldrano" / "DEV_ini" / "16F877A.ini";
  EXPECT_EQ(common::GetProfileString(file, "Org", "Org_High", ""), "10");
  EXPECT_EQ(common::GetProfileString(file, "Org", "Org_Start", ""), "000") << "the installed keys are kept";
  const auto values = Values(General(sheet));
  EXPECT_EQ(values.at("Vector_High_Priority_ISR"), "10");
  EXPECT_EQ(values.at("Vector_Low_Priority_ISR"), "") << "no IPEN: the file's value is not shown";
  EXPECT_EQ(model.device.VectorOrigins.OrgHigh, "10");

  // Another project on the same device sees the origin too.
  ProjectModel later = ProjectWith("16F877A");
  Sheet again(later, SheetPages());
  EXPECT_EQ(Values(General(again)).at("Vector_High_Priority_ISR"), "10");
}

// An origin is hexadecimal digits naming an address of program memory; any
// other text is refused and leaves the model and the file as they were.
TEST_F(GeneralPageTest, OriginOutsideProgramMemoryIsRefusedAndTheFileKept) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  const std::filesystem::path file = userFolder / "veldrano" / "DEV_ini" / "16F877A.ini";
  StoreSetting(sheet.context, "Vector_High_Priority_ISR", "10", "genopt", 0);
  const std::string before = common::ReadFileBytes(file).value_or("");
  struct Case {
    const char* typed;
    const char* why;
  };
  const Case refused[] = {{"PORTB,", "\"PORTB,\" is not a hexadecimal address of program memory, 0 to 1FFF"},
                          {"1FFFFF", "\"1FFFFF\" is not a hexadecimal address of program memory, 0 to 1FFF"},
                          {"2000", "\"2000\" is not a hexadecimal address of program memory, 0 to 1FFF"},
                          {"0x10", "\"0x10\" is not"},
                          {"-4", "\"-4\" is not"}};
  for (const Case& c : refused) {
    sheet.host.boxes.shown.clear();
    StoreSetting(sheet.context, "Vector_High_Priority_ISR", c.typed, "genopt", 0);
    ASSERT_EQ(sheet.host.boxes.shown.size(), 1u) << c.typed;
    EXPECT_NE(sheet.host.boxes.shown[0].text.find(c.why), std::string::npos) << sheet.host.boxes.shown[0].text;
    EXPECT_NE(sheet.host.boxes.shown[0].text.find("Org_High"), std::string::npos);
    EXPECT_EQ(model.device.VectorOrigins.OrgHigh, "10") << c.typed;
    EXPECT_EQ(common::ReadFileBytes(file).value_or(""), before) << c.typed;
  }
  sheet.host.boxes.shown.clear();
  StoreSetting(sheet.context, "Vector_High_Priority_ISR", "0004", "genopt", 0);
  EXPECT_TRUE(sheet.host.boxes.shown.empty());
  EXPECT_EQ(common::GetProfileString(file, "Org", "Org_High", ""), "0004");
  StoreSetting(sheet.context, "Vector_Start", "1FFF", "genopt", 0);
  EXPECT_EQ(common::GetProfileString(file, "Org", "Org_Start", ""), "1FFF") << "the last address";

  // The 18 series counts bytes: 32 K of them on 18F452.
  ProjectModel q18 = ProjectWith("18F452");
  Sheet sheet18(q18, SheetPages());
  StoreSetting(sheet18.context, "Vector_Low_Priority_ISR", "7FFF", "genopt", 0);
  EXPECT_TRUE(sheet18.host.boxes.shown.empty());
  StoreSetting(sheet18.context, "Vector_Low_Priority_ISR", "8000", "genopt", 0);
  EXPECT_EQ(sheet18.host.boxes.shown.size(), 1u);
  EXPECT_EQ(q18.device.VectorOrigins.OrgLow, "7FFF");
}

TEST_F(GeneralPageTest, OriginThatCannotBeWrittenIsReported) {
  testing::WriteText(userFolder / "veldrano" / "DEV_ini", "a file where the folder should be");
  ProjectModel model = ProjectWith("18F452");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Vector_Start", "100", "genopt", 0);
  ASSERT_EQ(sheet.host.boxes.shown.size(), 1u);
  EXPECT_NE(sheet.host.boxes.shown[0].text.find("Org_Start"), std::string::npos);
  EXPECT_EQ(model.device.VectorOrigins.OrgStart, "100") << "the value holds for the session";
}

TEST_F(GeneralPageTest, InternalOscillatorChoiceSetsTheFrequency) {
  struct Case {
    int16_t listIndex;
    int expectedSel;
    const char* expectedHz;
  };
  const Case cases[] = {{7, 6, "4000000"}, {1, 0, "31000"}, {2, 1, "125000"}, {8, 7, "8000000"}, {9, 8, "20000000"}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith("16F88");
    model.OscillatorHz = "20000000";
    Sheet sheet(model, SheetPages());
    StoreSetting(sheet.context, "Internal Oscillator", "any", "genopt", c.listIndex);
    EXPECT_EQ(model.OscSettings.FrequensySel, c.expectedSel) << c.listIndex;
    EXPECT_EQ(model.OscillatorHz, c.expectedHz) << c.listIndex;
  }
  ProjectModel model = ProjectWith("16F88");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Internal Oscillator", "4 MHz", "genopt", 7);
  const auto values = Values(General(sheet));
  EXPECT_EQ(values.at("Internal Oscillator"), "4 MHz");
  EXPECT_EQ(values.at("PAUSE Min="), "1 uS");
}

TEST_F(GeneralPageTest, ListRowsStoreTheirPositionsAndShowTheirItems) {
  ProjectModel model = ProjectWith("16F88");
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "System Clock Select bits", "x", "genopt", 2);
  StoreSetting(sheet.context, "Pull-up PORT/GPIO", "x", "genopt", 2);
  StoreSetting(sheet.context, "Calibration bits", "True", "genopt", 2);
  EXPECT_EQ(model.OscSettings.ClockSelect, 1);
  EXPECT_EQ(model.GeneralOptions[0], 1);
  EXPECT_TRUE(model.Calibration.Enabled);
  StoreSetting(sheet.context, "Calibration bits", "False", "genopt", 1);
  EXPECT_FALSE(model.Calibration.Enabled);
  const auto values = Values(General(sheet));
  EXPECT_EQ(values.at("System Clock Select bits"), ChoiceText(sheet.context, 1, "scs"));
  EXPECT_EQ(values.at("Pull-up PORT/GPIO"), ChoiceText(sheet.context, 1, "pulup"));
  EXPECT_FALSE(values.at("Pull-up PORT/GPIO").empty());
  StoreSetting(sheet.context, "Oscillator: Hz", "8000000", "genopt", 0);
  EXPECT_EQ(model.OscillatorHz, "8000000");
  EXPECT_TRUE(sheet.host.boxes.shown.empty()) << "every row of the page has its rule";

  ProjectModel small = ProjectWith("12F508");  // GPWU in OPTION, written by instruction only
  Sheet wakeUp(small, SheetPages());
  ASSERT_EQ(Values(General(wakeUp)).count("Wake-up on Pin Change"), 1u);
  StoreSetting(wakeUp.context, "Wake-up on Pin Change", "x", "genopt", 2);
  EXPECT_EQ(small.GeneralOptions[2], 1);
  EXPECT_EQ(Values(General(wakeUp)).at("Wake-up on Pin Change"), ChoiceText(wakeUp.context, 1, "gpwu"));
  EXPECT_EQ(Values(General(sheet)).count("Wake-up on Pin Change"), 0u);
}

TEST_F(GeneralPageTest, PauseLimitsFollowTheOscillatorAndTheFamily) {
  struct Case {
    const char* device;
    const char* hz;
    const char* min;
    const char* max;
  };
  const Case cases[] = {
      {"16F877A", "4000000", "1 uS", "326932 uS"},
      {"18F452", "4000000", "1 uS", "327188 uS"},
      {"16F877A", "20000000", "0.2 uS", "65386.4 uS"},
      {"16F877A", "0", nullptr, nullptr},
      {"16F877A", "", nullptr, nullptr},
      {"16F877A", "fast", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.device.PageSelectInstructions = 0;
    model.device.BankSelectInstructions = 1;
    model.OscillatorHz = c.hz;
    Sheet sheet(model, SheetPages());
    const SheetPage page = General(sheet);
    const SheetRow* min = Row(page, "PAUSE Min=");
    const SheetRow* max = Row(page, "PAUSE Max=");
    if (c.min == nullptr) {
      EXPECT_EQ(min, nullptr) << c.hz;
      EXPECT_EQ(max, nullptr) << c.hz;
      continue;
    }
    ASSERT_NE(max, nullptr) << c.device << " " << c.hz;
    EXPECT_EQ(min->value, c.min) << c.device << " " << c.hz;
    EXPECT_EQ(max->value, c.max) << c.device << " " << c.hz;
  }
}

const std::string kArrayRow = "Max size 1\xB0" "array (byte/word/long) ";

// The lines a compile of `source` alone posts with a line number.
std::vector<std::string> LineDiagnostics(const std::vector<std::string>& source, const std::string& device) {
  compiler::testing::CompileFixture f(source, -1, device);
  EXPECT_EQ(compiler::CompileProject(*f.compiler).outcome, compiler::CompileOutcome::Completed);
  std::vector<std::string> lines;
  for (const std::string& d : f.diagnostics.lines)
    if (!d.empty() && d[0] >= '0' && d[0] <= '9') lines.push_back(d);
  return lines;
}

// The row shows, for a BYTE, a WORD and a LONG array, the largest last index
// DIM takes in a new project: that array alone builds, one element more is
// refused at its line. The figures are the largest free run of one bank from
// the data sheets, in elements; on a chip without RAM shared by the banks the
// compile's own registers come first out of it: WGlobal, StatusA, T0REG,
// TABREG and WREG1-4 as wide as the array (BCount besides with LONG), so 8,
// 12 or 17 bytes.
TEST_F(GeneralPageTest, ArrayRowShowsTheLargestArraysDimTakes) {
  const struct {
    const char* device;
    const char* sizes;
  } cases[] = {
      {"16F84A", "59/27/16"},    // 0x0C-0x4F: 68 bytes less 8, 12, 17
      {"16F628A", "79/39/25"},   // 0x20-0x6F, 0xA0-0xEF
      {"12F675", "55/25/14"},    // 0x20-0x5F: 64 bytes less 8, 12, 17
      {"16F877A", "95/47/31"},   // 0x110-0x16F
      {"18F452", "255/127/84"},  // banks 1-5
  };
  const char* kinds[] = {"BYTE", "WORD", "LONG"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const std::string sizes = Values(General(sheet)).at(kArrayRow);
    EXPECT_EQ(sizes, c.sizes);
    std::istringstream parts(sizes);
    for (const char* kind : kinds) {
      SCOPED_TRACE(kind);
      long last = -1;
      char slash = 0;
      ASSERT_TRUE(parts >> last);
      parts >> slash;
      const auto dim = [&](long n) { return "DIM t(" + std::to_string(n) + ") AS " + kind; };
      EXPECT_EQ(LineDiagnostics({dim(last)}, c.device), std::vector<std::string>{});
      EXPECT_EQ(LineDiagnostics({dim(last + 1)}, c.device),
                std::vector<std::string>{"0 - t(" + std::to_string(last + 1) + ")" + LoadText(62)});
    }
  }
}

TEST_F(GeneralPageTest, ArrayRowOfADeviceWithoutFreeRam) {
  ProjectModel model = ProjectWithDevice("no_ram", "");
  for (int bank = 0; bank < kBankLimit; ++bank)
    for (int address = 0; address < kOffsetLimit; ++address)
      model.device.RegisterMap(bank, address, 0).CellKind = kCellUnimplemented;
  Sheet sheet(model, SheetPages());
  EXPECT_EQ(Values(General(sheet)).at(kArrayRow), "-1/-1/-1");
}

TEST_F(GeneralPageTest, TuningSliderRangeAndEnable) {
  ProjectModel model = ProjectWith("12F675");  // OSCCAL with CAL0..CAL5, calibration memory
  model.OscSettings.Tune = 100;
  model.Calibration.Enabled = true;
  Sheet sheet(model, SheetPages());
  const SheetPage page = General(sheet);
  const SheetRow* tuning = Row(page, "Frequency Tuning bits");
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->value, "00111111");
  EXPECT_EQ(tuning->editorKey, "slider");
  EXPECT_EQ(tuning->description, "Frequency Tuning bits: register (OSCCAL)");
  EXPECT_EQ(sheet.context.tuningSlider.maximum, 63);
  EXPECT_FALSE(sheet.context.tuningSlider.enabled) << "the factory calibration is kept";
  StoreSetting(sheet.context, "Frequency Tuning bits", "00111111", "genopt", 0);
  EXPECT_EQ(model.OscSettings.Tune, 63) << "Enter keeps the slider's position";
  StoreSetting(sheet.context, "Calibration bits", "False", "genopt", 1);
  General(sheet);
  EXPECT_TRUE(sheet.context.tuningSlider.enabled);

  ProjectModel osctune = ProjectWith("16F88");  // OSCTUNE with TUN0..TUN5, no calibration memory
  osctune.Calibration.Enabled = true;
  Sheet other(osctune, SheetPages());
  const SheetPage otherPage = General(other);
  EXPECT_EQ(Row(otherPage, "Frequency Tuning bits")->description, "Frequency Tuning bits: register (OSCTUNE)");
  EXPECT_TRUE(other.context.tuningSlider.enabled);
}

TEST_F(GeneralPageTest, NoTuningRowWithoutTuningBitsOrWithOsctune2) {
  const char* devices[] = {
      "sfr@OSCCAL@0F@CAL0@CAL1@CAL2@-@-@-@-@-@rw\n",
      "sfr@OSCTUNE@0F@TUN0@TUN1@TUN2@TUN3@TUN4@TUN5@-@-@rw\nsfr@OSCTUNE2@10@-@-@-@-@-@-@-@-@rw\n",
  };
  int n = 0;
  for (const char* records : devices) {
    ProjectModel model = ProjectWithDevice("tuning" + std::to_string(n++), records);
    Sheet sheet(model, SheetPages());
    EXPECT_EQ(Row(General(sheet), "Frequency Tuning bits"), nullptr) << records;
  }
}

TEST_F(GeneralPageTest, WeakPullUpRegisterRowsShowTheChosenBits) {
  ProjectModel ports = ProjectWithDevice(
      "wpu_ports", "sfr@WPUA@15@WPUA0@WPUA1@WPUA2@WPUA3@-@-@-@-@rw\nsfr@WPUC@16@WPUC0@WPUC1@WPUC2@-@-@-@-@-@rw\n");
  ports.WeakPullUp[0][1] = 1;
  ports.WeakPullUp[2][0] = 1;
  ports.WeakPullUp[2][2] = 1;
  Sheet sheet(ports, SheetPages());
  std::vector<std::pair<std::string, std::string>> rows;
  for (const SheetRow& row : General(sheet).rows)
    if (row.name == "Weak PULL-UP Register") rows.emplace_back(row.editorKey, row.value);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"wpu0", "00000010"}, {"wpu2", "00000101"}}));

  ProjectModel gpio = ProjectWith("12F675");
  gpio.WeakPullUp[0][4] = 1;
  Sheet small(gpio, SheetPages());
  const SheetPage smallPage = General(small);
  const SheetRow* row = Row(smallPage, "Weak PULL-UP Register");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->editorKey, "wpu");
  EXPECT_EQ(row->value, "00010000");
  StoreSetting(small.context, "Weak PULL-UP Register", "00010000", "genopt", 1);
  EXPECT_TRUE(small.host.boxes.shown.empty());
}

TEST_F(GeneralPageTest, ClockRowsFollowTheDevicesBits) {
  struct Case {
    const char* records;
    bool clockRow;
    bool internalRow;
  };
  const Case cases[] = {
      {"sfr@OSCCON@0F@SCS0@SCS1@-@-@IRCF0@IRCF1@IRCF2@-@rw\n", true, true},
      {"sfr@OSCCON@0F@SCS@-@-@-@-@-@-@-@rw\n", true, false},
      {"sfr@OSCCON@0F@-@-@-@-@-@-@-@-@rw\n", false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    ProjectModel model = ProjectWithDevice("clock" + std::to_string(n++), c.records);
    Sheet sheet(model, SheetPages());
    const SheetPage page = General(sheet);
    EXPECT_EQ(Row(page, "System Clock Select bits") != nullptr, c.clockRow) << c.records;
    EXPECT_EQ(Row(page, "Internal Oscillator") != nullptr, c.internalRow) << c.records;
  }
}

TEST_F(GeneralPageTest, FeatureSummaryCountsOfRealDevices) {
  struct Case {
    const char* device;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"16F877A",
       {{"CCP 10 bit", "2"}, {"ADC Channels", "8"}, {"Timers", "3"}, {"Comparators", "2"}, {"USART", "1"},
        {"MSSP", "1"}, {"Peripheral features Module", "Available quantity"}}},
      {"12F675", {{"ADC Channels", "4"}, {"Timers", "2"}, {"Comparators", "1"}}},
      // SSPCON1 is no SSPCON: the 18 family's module is not counted.
      {"18F452", {{"CCP 10 bit", "2"}, {"ADC Channels", "8"}, {"Timers", "4"}, {"USART", "1"}}},
  };
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    Sheet sheet(model, SheetPages());
    const auto values = Values(General(sheet));
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(values.count(name)) << c.device << " " << name;
      EXPECT_EQ(values.at(name), value) << c.device << " " << name;
    }
    long pins = 0;
    for (int16_t count : model.device.PortPinCount)
      if (count > 0) pins += count + 1;
    EXPECT_EQ(values.at("I/O Pins"), std::to_string(pins)) << c.device;
  }
}

TEST_F(GeneralPageTest, FeatureSummaryOnMadeUpDevices) {
  struct Case {
    const char* records;
    std::map<std::string, std::string> shown;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"sfr@CCP1CON@15@-@-@-@-@-@-@-@-@rw\nsfr@SSPCON@16@-@-@-@-@-@-@-@-@rw\n",
       {{"CCP 10 bit", "1"}, {"I2C/SPI", "1"}, {"Timers", "0"}},
       {"MSSP", "Comparators", "ADC Channels", "Enhanced CCP 10 bit"}},
      {"sfr@CMCON@15@CM0@-@-@-@-@-@-@-@rw\nsfr@PORTA@05@AN0@AN1@-@-@-@-@-@-@rw\n",
       {{"Comparators", "0"}},
       {"ADC Channels", "CCP 10 bit"}},
      {"sfr@ADCON0@15@-@-@-@-@-@-@-@-@rw\nsfr@ANSEL@16@ANS0@ANS1@ANS2@ANS3@-@-@-@-@rw\n"
       "sfr@PWM1CON@17@-@-@-@-@-@-@P1M0@P1M1@rw\nsfr@CANCON@18@-@-@-@-@-@-@-@-@rw\n"
       "sfr@UIE@19@-@-@-@-@-@-@-@-@rw\n",
       {{"ADC Channels", "4"}, {"Enhanced CCP 10 bit", "1"}, {"CAN", "1"}, {"USB", "1"}},
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    ProjectModel model = ProjectWithDevice("features" + std::to_string(n++), c.records);
    Sheet sheet(model, SheetPages());
    const auto values = Values(General(sheet));
    for (const auto& [name, value] : c.shown) {
      ASSERT_TRUE(values.count(name)) << c.records << name;
      EXPECT_EQ(values.at(name), value) << c.records << name;
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(values.count(name)) << c.records << name;
  }
}

}  // namespace
}  // namespace veldrano::sheet
