// The MSSP page's two variants on real and made-up devices, its model writes
// on every build, and its store rules.
#include "veldrano/sheet/pages/mssp_page.h"

#include <gtest/gtest.h>

#include "veldrano/project/model/settings_file.h"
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

SheetPage Mssp(Sheet& sheet) { return BuildPage(sheet.context, "MSSP", "MSSP"); }

const std::vector<std::string> kFullModule = {
    "[MASTER SYNCHRONOUS SERIAL PORT (MSSP) MODULE]", "Mode", "Enabled", "[I2C Setting]", "Address <=",
    "I2C bite rate", "Device Code", "Chip Enable", "[SPI Setting]", "SPI Bus Modes",
    "[Istruction Set for Memory device]", "Istruction Set Enable", "WREN", "WRDI", "RDSR", "WRSR", "READ", "WRITE",
    "Bit Address"};
const std::vector<std::string> kNoModule = {
    "[(MSSP) MODULE  Unimplemented]", "SDA", "SCL", "Enabled", "[I2C Setting]", "Address <=", "I2C bite rate",
    "Device Code", "Chip Enable"};

TEST(MsspPage, VariantsOfRealDevices) {
  struct Case {
    const char* device;
    const std::vector<std::string>& names;
  };
  const Case cases[] = {{"16F877A", kFullModule}, {"18F452", kFullModule}, {"18F4550", kFullModule},
                        {"16F628A", kNoModule},   {"12F675", kNoModule}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.SSp.SSPmode = 3;
    model.SSp.IstructionEnable = true;
    Sheet sheet(model, SheetPages());
    const SheetPage page = Mssp(sheet);
    EXPECT_EQ(Names(page, true), c.names) << c.device;
    EXPECT_EQ(page.PictureNumber(), 11);
    for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "11") << c.device << " " << row.name;
    const bool full = &c.names == &kFullModule;
    EXPECT_EQ(model.SSp.SSPmode, 3) << c.device << ": an unused module shown, not changed";
    model.SSp.IC2Enable = 1;
    Mssp(sheet);
    EXPECT_EQ(model.SSp.SSPmode, full ? 3 : 8) << c.device << ": in use without the module, the I2C master";
    EXPECT_EQ(model.SSp.IstructionEnable, full) << c.device;
    EXPECT_EQ(page.rows[0].fore, kHeaderTextColour);
    EXPECT_EQ(page.rows[0].description, "") << "the caption labels stay empty";
  }
}

TEST(MsspPage, Sspcon2WithoutSspconHasNoSpiRows) {
  ProjectModel model = ProjectWithDevice("mssp_con2", "sfr@SSPCON2@11@-@-@-@-@-@-@-@-@rw\n");
  model.SSp.IstructionEnable = true;
  Sheet sheet(model, SheetPages());
  const SheetPage page = Mssp(sheet);
  EXPECT_EQ(page.rows.size(), 8u);
  EXPECT_EQ(page.rows.back().name, "Chip Enable");
  EXPECT_FALSE(model.SSp.IstructionEnable);
}

TEST(MsspPage, ValuesShownFromTheModel) {
  struct Case {
    const char* device;
    int16_t enabled;
    const char* enabledText;
  };
  // A flag of 2 is true on the full module; the other variant shows the list item, of which there is none.
  const Case cases[] = {{"16F877A", 2, "True"}, {"16F628A", 2, ""}, {"16F628A", 1, "True"}, {"16F877A", 0, "False"}};
  for (const Case& c : cases) {
    ProjectModel model = ProjectWith(c.device);
    model.SSp.IC2Enable = c.enabled;
    model.SSp.IC2sda = "PORTB,1";
    model.SSp.IC2devADDR = 10;
    model.SSp.BitAddr = 3;
    model.SSp.IC28Bit = 1;
    Sheet sheet(model, SheetPages());
    const auto values = Values(Mssp(sheet));
    EXPECT_EQ(values.at("Enabled"), c.enabledText) << c.device << " " << c.enabled;
    EXPECT_EQ(values.at("Address <="), ChoiceText(sheet.context, 1, "memkbit"));
    EXPECT_EQ(values.at("Device Code"), "10");
    if (values.count("SDA")) {
      EXPECT_EQ(values.at("SDA"), "PORTB,1");
    }
    if (values.count("Bit Address")) {
      EXPECT_EQ(values.at("Bit Address"), "") << "no fourth item";
    }
  }
}

// The Bit Address row's first item, "0", is kept through a save and a load.
TEST(MsspPage, BitAddressZeroSurvivesASave) {
  const std::string project = (ScratchFolder("sheet_bit_address") / "spi.MPT").string();
  ProjectModel model = ProjectWith("16F877A");
  model.ProjectPath = project;
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Bit Address", "0", "mssp", 1);
  ASSERT_EQ(model.SSp.BitAddr, 0);
  MemoryMessageBox messages;
  ASSERT_TRUE(SaveProjectSettings(model, messages).ok());

  ProjectModel loaded = ProjectWith("16F877A");
  loaded.ProjectPath = project;
  NullProjectObserver observer;
  LoadProjectSettings(loaded, false, observer);
  EXPECT_EQ(loaded.SSp.BitAddr, 0);
  Sheet reopened(loaded, SheetPages());
  EXPECT_EQ(Values(Mssp(reopened)).at("Bit Address"), "0");
}

TEST(MsspPage, StoreRules) {
  ProjectModel model = ProjectWith("16F877A");
  Sheet sheet(model, SheetPages());
  auto store = [&](const char* row, const char* text, int16_t index = 0) {
    StoreSetting(sheet.context, row, text, "mssp", index);
  };
  store("Mode", "x", 9);
  store("Address <=", "16", 2);
  store("I2C bite rate", "x", 3);
  store("SPI Bus Modes", "0,1", 2);
  store("Bit Address", "16", 3);
  store("Enabled", "True", 2);
  store("Istruction Set Enable", "True", 2);
  store("Device Code", "10");
  store("Chip Enable", "40000");  // beyond the 16-bit field
  const SspSettings& ssp = model.SSp;
  EXPECT_EQ(ssp.SSPmode, 8);
  EXPECT_EQ(ssp.IC28Bit, 1);
  EXPECT_EQ(ssp.IC2BitRate, 2);
  EXPECT_EQ(ssp.SPImodes, 1);
  EXPECT_EQ(ssp.BitAddr, 2);
  EXPECT_EQ(ssp.IC2Enable, 1);
  EXPECT_TRUE(ssp.IstructionEnable);
  EXPECT_EQ(ssp.IC2devADDR, 10);
  EXPECT_EQ(ssp.IC2chipEn, 32767);
  store("Istruction Set Enable", "False", 1);
  EXPECT_FALSE(ssp.IstructionEnable);

  // An instruction code beyond a byte falls back to the standard code.
  struct Code {
    const char* row;
    const char* text;
    uint8_t SspSettings::*field;
    int stored;
  };
  const Code codes[] = {{"WREN", "300", &SspSettings::WREN, 6},    {"WREN", "255", &SspSettings::WREN, 255},
                        {"WRDI", "256", &SspSettings::WRDI, 4},    {"RDSR", "999", &SspSettings::RDSR, 5},
                        {"WRSR", "70000", &SspSettings::WRSR, 1},  {"READ", "1000", &SspSettings::READ, 3},
                        {"WRITE", "300", &SspSettings::WRITE, 2},  {"WRITE", "7", &SspSettings::WRITE, 7}};
  for (const Code& c : codes) {
    store(c.row, c.text);
    EXPECT_EQ(ssp.*c.field, c.stored) << c.row << " " << c.text;
  }
  store("WREN", "300");
  EXPECT_EQ(Values(Mssp(sheet)).at("WREN"), "6");
  EXPECT_TRUE(sheet.host.boxes.shown.empty()) << "every row of the page has its rule";

  ProjectModel small = ProjectWith("16F628A");
  Sheet pins(small, SheetPages());
  StoreSetting(pins.context, "SDA", "PORTB,1", "mssp", 2);
  StoreSetting(pins.context, "SCL", "PORTB,4", "mssp", 5);
  StoreSetting(pins.context, "Enabled", "True", "mssp", 2);
  EXPECT_EQ(small.SSp.IC2sda, "PORTB,1");
  EXPECT_EQ(small.SSp.IC2scl, "PORTB,4");
  EXPECT_EQ(Values(Mssp(pins)).at("Enabled"), "True");
  EXPECT_EQ(small.SSp.SSPmode, 8) << "enabled without the module: the I2C master";
}

}  // namespace
}  // namespace veldrano::sheet
