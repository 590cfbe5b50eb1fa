#include "veldrano/sheet/pages/usb_page.h"

#include <array>
#include <cstdint>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/pages/row_rules.h"
#include "veldrano/sheet/pages/typed_number.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

namespace {

constexpr int kPage = kUsbPageNumber;
constexpr const char* kSerialPrefix = "QOR";

// How a number row's field holds its value.
enum class NumberKind { Unsigned16, Signed16 };

struct NumberRow {
  const char* name;
  const char* description;
  int16_t UsbSettings::*field;
  NumberKind kind;
  int32_t top;         // a larger entry is stored as this
  int32_t bottom = 0;  // a smaller one as this (an unsigned field holds nothing under 0)
};

// Rows 7, 9, 10 and 13 to 18; the buffer rows also set endpoint 1's buffer.
const NumberRow kLangRow = {"Lang ID", "USB Language ID", &UsbSettings::lang, NumberKind::Unsigned16, 65535};
const NumberRow kIdRows[] = {
    {"Vendor ID", "(VID) Official USB Vendor ID which is unique throughout the world", &UsbSettings::VendorID,
     NumberKind::Unsigned16, 65535},
    {"Product ID", "(PID) 0 to 65535", &UsbSettings::ProductionID, NumberKind::Unsigned16, 65535},
};
const NumberRow kReleaseRow = {"Release Device", "DEVICE version number", &UsbSettings::ReleaseDevice,
                               NumberKind::Unsigned16, 65535};
const NumberRow kConfigurationRows[] = {
    {"Bus_power", "Bus power is the maximum power consumption (mA)", &UsbSettings::Bus_power, NumberKind::Signed16,
     255},
    {"Buffer Input", "1 to 64 Bytes (DEVICE to Host)", &UsbSettings::ReportBufferInput, NumberKind::Unsigned16, 64,
     1},
    {"Buffer Output", "1 to 64 Bytes (HOST to DEVICE)", &UsbSettings::ReportBufferOutput, NumberKind::Unsigned16,
     64, 1},
    {"Polling Input", "1 to 255 ms (Max.latency)  Host request data from a DEVICE", &UsbSettings::Polling_input,
     NumberKind::Signed16, 255},
    {"Polling Output", "1 to 255 ms (Max.latency)  Host send data to a DEVICE", &UsbSettings::Polling_Output,
     NumberKind::Signed16, 255},
};

// An unsigned field keeps 0 to 65535 in its 16 bits.
std::string NumberText(const UsbSettings& usb, const NumberRow& row) {
  const int16_t value = usb.*row.field;
  return row.kind == NumberKind::Unsigned16 ? std::to_string(static_cast<uint16_t>(value)) : std::to_string(value);
}

// The entry held between the row's bottom and top; a signed field's bottom is
// its own.
int16_t StoredNumber(const NumberRow& row, const std::string& text) {
  const int32_t low = row.kind == NumberKind::Unsigned16 ? row.bottom : INT16_MIN;
  return static_cast<int16_t>(static_cast<uint16_t>(TypedNumberIn(text, low, row.top)));
}

void AddRow(SheetPage& page, std::string name, std::string value, std::string description, std::string key) {
  AddSheetRow(page, std::move(name), std::move(value), std::move(description), std::move(key), kPage);
}

void AddNumberRow(const UsbSettings& usb, SheetPage& page, const NumberRow& row) {
  AddRow(page, row.name, NumberText(usb, row), row.description, kTextEditor);
}

bool HasUsb(const WizardContext& context) {
  return vb::Left(context.model.DeviceName, 2) == "18" && context.device.HasRegister("ucfg") &&
         context.device.HasRegister("UIE");
}

template <typename Rows>
void AddNumberRules(std::vector<StoreRule>& rules, const Rows& rows) {
  for (const NumberRow& row : rows)
    rules.push_back({row.name, [row](WizardContext& context, const StoreArgs& args) {
                       UsbSettings& usb = context.model.UsbSettings;
                       usb.*row.field = StoredNumber(row, args.valueText);
                       if (row.field == &UsbSettings::ReportBufferInput)
                         usb.BufferInput[1] = static_cast<uint8_t>(usb.ReportBufferInput);
                       if (row.field == &UsbSettings::ReportBufferOutput)
                         usb.BufferOutput[1] = static_cast<uint8_t>(usb.ReportBufferOutput);
                     }});
}

// A typed text kept as it is.
StoreRule UsbTextRule(const char* rowName, std::string UsbSettings::*field) {
  return TextRule(rowName, [field](ProjectModel& m) -> std::string& { return m.UsbSettings.*field; });
}

}  // namespace

void BuildUsbPage(WizardContext& context, SheetPage& page) {
  UsbSettings& usb = context.model.UsbSettings;
  AddHeaderRow(page, "USB 2.0 (HID) CONFIGURATION", "QOR 18F USB 2.0 (HID) configuration ", kPage);
  if (!HasUsb(context)) {
    AddHeaderRow(page, "Unimplemented", "Unimplemented", kUsbMissingPageNumber);
    usb.Enabled = false;
    return;
  }
  AddRow(page, "Enabled", TruthText(usb.Enabled), "USB connection enable", "abidisabi");
  AddHeaderRow(page, "Device Information",
               "The company and product strings are mandatory fields, the serial number string is optional", kPage);
  AddRow(page, "Company Name", usb.Company_name, "Company Name", kTextEditor);
  AddRow(page, "Product Name", usb.Product_name, "Product Name", kTextEditor);
  if (usb.Serial_number == kSerialPrefix) usb.Serial_number = kSerialPrefix + context.model.DeviceName;
  AddRow(page, "Serial Number", usb.Serial_number, "Serial Number", kTextEditor);
  AddNumberRow(usb, page, kLangRow);
  AddHeaderRow(page, "Vendor and Product IDs", "", kPage);
  for (const NumberRow& row : kIdRows) AddNumberRow(usb, page, row);
  AddHeaderRow(page, "Configuration Details", "", kPage);
  AddRow(page, "Speed", TruthText(usb.Speed), "True = full speed false = low speed", "abidisabi");
  AddNumberRow(usb, page, kReleaseRow);
  for (const NumberRow& row : kConfigurationRows) AddNumberRow(usb, page, row);
}

std::vector<StoreRule> UsbPageRules() {
  std::vector<StoreRule> rules = {
      UsbTextRule("Company Name", &UsbSettings::Company_name),
      UsbTextRule("Product Name", &UsbSettings::Product_name),
      UsbTextRule("Serial Number", &UsbSettings::Serial_number),
      FlagRule("Speed", [](ProjectModel& m) -> bool& { return m.UsbSettings.Speed; }),
  };
  AddNumberRules(rules, std::array{kLangRow, kReleaseRow});
  AddNumberRules(rules, kIdRows);
  AddNumberRules(rules, kConfigurationRows);
  return rules;
}

}  // namespace veldrano::sheet
