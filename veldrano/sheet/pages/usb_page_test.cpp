// The USB page on devices with and without USB, the serial number's
// completion, the clamps of its number rows and the enable's notice.
#include "veldrano/sheet/pages/usb_page.h"

#include <gtest/gtest.h>

#include "veldrano/sheet/page_builder.h"
#include "veldrano/sheet/pages/sheet_pages.h"
#include "veldrano/sheet/setting_store.h"
#include "veldrano/sheet/sheet_test_support.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {
namespace {

using testing::ProjectWith;
using testing::ProjectWithDevice;
using testing::Names;
using testing::Sheet;
using testing::Values;

SheetPage Usb(Sheet& sheet) { return BuildPage(sheet.context, "USB", "USB"); }

ProjectModel UsbProject() {
  ProjectModel model = ProjectWith("18F4550");
  ResetUsbSettings(model);
  return model;
}

TEST(UsbPage, DevicesWithoutUsbShowTwoRowsAndTurnItOff) {
  ProjectModel noUie = ProjectWithDevice("usb_no_uie", "sfr@UCFG@6F@-@-@-@-@-@-@-@-@rw\n");
  noUie.DeviceName = "18X1";  // an 18-series name; the device still lacks UIE
  ProjectModel* models[] = {nullptr, nullptr, &noUie};
  ProjectModel f877 = ProjectWith("16F877A");
  ProjectModel f452 = ProjectWith("18F452");
  models[0] = &f877;
  models[1] = &f452;
  for (ProjectModel* model : models) {
    model->UsbSettings.Enabled = true;
    Sheet sheet(*model, SheetPages());
    const SheetPage page = Usb(sheet);
    ASSERT_EQ(page.rows.size(), 2u) << model->DeviceName;
    EXPECT_EQ(page.rows[0].value, "USB 2.0 (HID) CONFIGURATION");
    EXPECT_EQ(page.rows[0].description, "QOR 18F USB 2.0 (HID) configuration ");
    EXPECT_EQ(page.rows[0].pageNumber, "21");
    EXPECT_EQ(page.rows[1].value, "Unimplemented");
    EXPECT_EQ(page.rows[1].description, "Unimplemented");
    EXPECT_EQ(page.rows[1].pageNumber, "16");
    EXPECT_EQ(page.PictureNumber(), 21);
    EXPECT_FALSE(model->UsbSettings.Enabled) << model->DeviceName;
  }
}

TEST(UsbPage, RowsOfAUsbDevice) {
  ProjectModel model = UsbProject();
  Sheet sheet(model, SheetPages());
  const SheetPage page = Usb(sheet);
  EXPECT_EQ(Names(page, true), (std::vector<std::string>{"[USB 2.0 (HID) CONFIGURATION]", "Enabled", "[Device Information]",
                                             "Company Name", "Product Name", "Serial Number", "Lang ID",
                                             "[Vendor and Product IDs]", "Vendor ID", "Product ID",
                                             "[Configuration Details]", "Speed", "Release Device", "Bus_power",
                                             "Buffer Input", "Buffer Output", "Polling Input", "Polling Output"}));
  for (const SheetRow& row : page.rows) EXPECT_EQ(row.pageNumber, "21") << row.name;
  const auto values = Values(page);
  EXPECT_EQ(values.at("Enabled"), "False");
  EXPECT_EQ(values.at("Company Name"), "Dravonell Tecnology inc.");
  EXPECT_EQ(values.at("Serial Number"), "QOR18F4550");
  EXPECT_EQ(values.at("Vendor ID"), "2341");
  EXPECT_EQ(values.at("Product ID"), "4761");
  EXPECT_EQ(values.at("Lang ID"), "1033");
  EXPECT_EQ(values.at("Speed"), "True");
  EXPECT_EQ(values.at("Bus_power"), "50");
  EXPECT_EQ(values.at("Buffer Input"), "16");
  EXPECT_EQ(values.at("Polling Output"), "10");
  EXPECT_EQ(page.rows[17].description, "1 to 255 ms (Max.latency)  Host send data to a DEVICE");
}

TEST(UsbPage, BareSerialNumberIsCompleted) {
  struct Case {
    const char* serial;
    const char* shown;
  };
  const Case cases[] = {{"QOR", "QOR18F4550"}, {"qor", "qor"}, {"QOR1", "QOR1"}, {"", ""}};
  for (const Case& c : cases) {
    ProjectModel model = UsbProject();
    model.UsbSettings.Serial_number = c.serial;
    Sheet sheet(model, SheetPages());
    EXPECT_EQ(Values(Usb(sheet)).at("Serial Number"), c.shown) << c.serial;
    EXPECT_EQ(model.UsbSettings.Serial_number, c.shown) << c.serial;
  }
}

TEST(UsbPage, NumberRowsTakeTheLeadingNumberAndClamp) {
  struct Case {
    const char* row;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"Vendor ID", "2341", "2341"},     {"Vendor ID", "70000", "65535"}, {"Vendor ID", "40000", "40000"},
      {"Vendor ID", "12abc", "12"},      {"Vendor ID", "-5", "0"},        {"Product ID", "65536", "65535"},
      {"Lang ID", "99999", "65535"},     {"Release Device", "2.5", "2"},  {"Bus_power", "300", "255"},
      {"Bus_power", "-20", "-20"},       {"Polling Input", "2.5", "2"},   {"Polling Input", "3.5", "4"},
      {"Polling Output", "256", "255"},  {"Buffer Output", "65", "64"},   {"Buffer Input", "abc", "1"},
      {"Buffer Output", "-3", "1"},      {"Buffer Output", "0", "1"},     {"Buffer Input", "1", "1"},
      {"Vendor ID", "2.5e3", "2"},       {"Lang ID", "1e308", "1"},       {"Polling Input", "4.5D2", "4"},
  };
  for (const Case& c : cases) {
    ProjectModel model = UsbProject();
    Sheet sheet(model, SheetPages());
    StoreSetting(sheet.context, c.row, c.typed, "usb", 0);
    EXPECT_EQ(Values(Usb(sheet)).at(c.row), c.shown) << c.row << " " << c.typed;
    EXPECT_TRUE(sheet.host.boxes.shown.empty());
  }
  ProjectModel model = UsbProject();
  Sheet sheet(model, SheetPages());
  StoreSetting(sheet.context, "Vendor ID", "70000", "usb", 0);
  EXPECT_EQ(static_cast<uint16_t>(model.UsbSettings.VendorID), 65535);
  StoreSetting(sheet.context, "Buffer Input", "100", "usb", 0);
  EXPECT_EQ(model.UsbSettings.ReportBufferInput, 64);
  EXPECT_EQ(model.UsbSettings.BufferInput[1], 64);
  StoreSetting(sheet.context, "Buffer Output", "32", "usb", 0);
  EXPECT_EQ(model.UsbSettings.ReportBufferOutput, 32);
  EXPECT_EQ(model.UsbSettings.BufferOutput[1], 32);
  EXPECT_EQ(model.UsbSettings.BufferOutput[2], 16) << "other endpoints stay";
}

TEST(UsbPage, TextRowsTakeAnyCharacterTheSettingsFileCanHold) {
  ProjectModel model = UsbProject();
  Sheet sheet(model, SheetPages());
  sheet.context.currentPageKey = "usb";
  EXPECT_TRUE(TypedCharacterAccepted("usb", "Company Name", 'x'));
  EXPECT_EQ(CommitTypedValue(sheet.context, "Company Name", "Acme & Sons, 2.0"), "Acme & Sons, 2.0");
  EXPECT_EQ(model.UsbSettings.Company_name, "Acme & Sons, 2.0");
  StoreSetting(sheet.context, "Product Name", "Widget", "usb", 0);
  EXPECT_EQ(model.UsbSettings.Product_name, "Widget");
  for (const char* bad : {"say \"hi\"", "me@home"}) {
    StoreSetting(sheet.context, "Product Name", bad, "usb", 0);
    EXPECT_EQ(model.UsbSettings.Product_name, "Widget") << bad;
  }
  EXPECT_EQ(sheet.host.boxes.shown.size(), 2u);
  StoreSetting(sheet.context, "Serial Number", "SN-1", "usb", 0);
  EXPECT_EQ(model.UsbSettings.Serial_number, "SN-1");
}

TEST(UsbPage, EnablingWithAnInterruptShowsTheNotice) {
  struct Case {
    int16_t interrupt;
    std::vector<int> notices;
  };
  const Case cases[] = {{-1, {524}}, {0, {}}};
  for (const Case& c : cases) {
    ProjectModel model = UsbProject();
    model.AnyInterruptEnabled = c.interrupt;
    Sheet sheet(model, SheetPages());
    StoreSetting(sheet.context, "Enabled", "True", "usb", 2);
    EXPECT_TRUE(model.UsbSettings.Enabled);
    EXPECT_EQ(sheet.host.notices, c.notices);
    StoreSetting(sheet.context, "Speed", "False", "usb", 1);
    EXPECT_FALSE(model.UsbSettings.Speed);
    StoreSetting(sheet.context, "Enabled", "False", "usb", 1);
    EXPECT_FALSE(model.UsbSettings.Enabled);
    EXPECT_EQ(sheet.host.notices, c.notices) << "switching off says nothing";
  }
}

}  // namespace
}  // namespace veldrano::sheet
