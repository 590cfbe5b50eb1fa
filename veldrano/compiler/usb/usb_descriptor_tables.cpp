#include "veldrano/compiler/usb/usb_descriptor_tables.h"

#include <array>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

std::string HexByte(int32_t n) { return AsmNumber(n, AsmForm::Hex); }

UsbTableRow Two(const std::string& a, const std::string& b) { return {a + ", " + b, 2}; }
UsbTableRow One(const std::string& a) { return {a, 1}; }

// A 16-bit field as its low and high byte texts: 2341 gives "0x25, 0x9".
// The identifiers are held as 0 to 65535 in their 16 bits.
UsbTableRow LowHigh(int16_t field) {
  ConstantBytes bytes;
  SplitConstantBytes(ConstantOperand(static_cast<uint16_t>(field)), bytes);
  return Two(vb::LCase(bytes.low), vb::LCase(bytes.high));
}

std::string StringIndex(const std::string& text, const char* index) { return text.empty() ? "0x0" : index; }

// Half of the bus current in mA, a half going to the even neighbour.
int32_t MaxPower(int16_t busPower) { return static_cast<int32_t>(vb::RoundHalfEven(busPower / 2.0)); }

UsbTable DeviceDescriptor(const UsbSettings& usb) {
  return {"LABEL_Descriptor_Start",
          {Two("0x12", "0x01"), Two("0x0", "0x02"), Two("0x0", "0x0"), Two("0x0", HexByte(usb.Ep0_size)),
           LowHigh(usb.VendorID), LowHigh(usb.ProductionID), LowHigh(usb.ReleaseDevice),
           Two(StringIndex(usb.Company_name, "0x01"), StringIndex(usb.Product_name, "0x02")),
           Two(StringIndex(usb.Serial_number, "0x03"), "0x01")}};
}

// Configuration, interface and the first byte of the HID descriptor's length.
UsbTable ConfigurationDescriptor(const UsbSettings& usb) {
  return {"LABEL_HID_Config",
          {Two("0x09", "0x02"), Two("0x29", "0x00"), Two("0x01", "0x01"), Two("0x00", "0xA0"),
           Two(HexByte(MaxPower(usb.Bus_power)), "0x09"), Two("0x04", "0x00"), Two("0x00", HexByte(usb.Endpoints)),
           Two("0x03", "0x00"), Two("0x00", "0x00")}};
}

// The HID descriptor and one IN and one OUT endpoint per endpoint number.
UsbTable HidAndEndpoints(const UsbSettings& usb) {
  UsbTable table{"LABEL_HID_1",
                 {Two("0x09", "0x21"), Two("0x10", "0x01"), Two("0x00", "0x01"), Two("0x22", "0x2F"),
                  Two("0x00", "0x07")}};
  for (int i = 1; i < usb.Endpoints && i < kUsbEndpoints; ++i) {
    const auto n = static_cast<std::size_t>(i);
    table.rows.push_back(Two("0x05", HexByte(0x80 + i)));
    table.rows.push_back(Two("0x03", HexByte(usb.BufferInput[n])));
    table.rows.push_back(Two("0x0", HexByte(usb.Polling_Output)));
    table.rows.push_back(Two("0x07", "0x05"));
    table.rows.push_back(Two(HexByte(i), "0x03"));
    table.rows.push_back(Two(HexByte(usb.BufferOutput[n]), "0x0"));
    table.rows.push_back(One(HexByte(usb.Polling_input)));
  }
  return table;
}

// A vendor-defined input, output and feature report of 8-bit items.
UsbTable ReportDescriptor(const UsbSettings& usb) {
  return {"LABEL_HID_Report",
          {Two("0x06", "0xA0"), Two("0xFF", "0x09"), Two("0x01", "0xA1"), Two("0x01", "0x09"),
           Two("0x03", "0x15"), Two("0x00", "0x26"), Two("0xFF", "0x00"), Two("0x75", "0x08"),
           Two("0x95", HexByte(usb.ReportBufferInput)), Two("0x81", "0x02"), Two("0x09", "0x04"),
           Two("0x15", "0x00"), Two("0x26", "0xFF"), Two("0x00", "0x75"), Two("0x08", "0x95"),
           Two(HexByte(usb.ReportBufferOutput), "0x91"), Two("0x02", "0x09"), Two("0x05", "0x15"),
           Two("0x00", "0x26"), Two("0xFF", "0x00"), Two("0x75", "0x08"),
           Two("0x95", HexByte(usb.ReportBufferFeature)), Two("0xB1", "0x02"), One("0xC0")}};
}

UsbTable LanguageDescriptor(const UsbSettings& usb) {
  UsbTable table{"LABEL_HID_String_0", {}};
  if (usb.lang == 0) return table;
  table.rows = {Two("0x04", "0x03"), LowHigh(usb.lang)};
  return table;
}

// Each character as a UTF-16 unit with a zero high byte.
UsbTable StringDescriptor(int index, const std::string& text) {
  UsbTable table{"LABEL_HID_String_" + std::to_string(index), {}};
  if (text.empty()) return table;
  table.rows.push_back(Two(HexByte(2 * static_cast<int32_t>(text.size()) + 2), "0x03"));
  for (char ch : text) table.rows.push_back(Two(AsmCharacter(ch), "0x00"));
  return table;
}

}  // namespace

std::vector<UsbTable> UsbDescriptorTables(const UsbSettings& usb) {
  return {DeviceDescriptor(usb),
          ConfigurationDescriptor(usb),
          HidAndEndpoints(usb),
          ReportDescriptor(usb),
          LanguageDescriptor(usb),
          StringDescriptor(1, usb.Company_name),
          StringDescriptor(2, usb.Product_name),
          StringDescriptor(3, usb.Serial_number)};
}

int32_t UsbDescriptorBytes(const std::vector<UsbTable>& tables) {
  int32_t total = 0;
  for (const UsbTable& table : tables)
    for (const UsbTableRow& row : table.rows) total += row.bytes;
  return total;
}

std::optional<std::string> UsbDescriptorRefusal(const UsbSettings& usb) {
  const int32_t total = UsbDescriptorBytes(UsbDescriptorTables(usb));
  if (total <= kUsbDescriptorBytesLimit) return std::nullopt;
  return "USB descriptor tables take " + std::to_string(total) + " bytes, more than " +
         std::to_string(kUsbDescriptorBytesLimit) + ": shorten the USB names";
}

void WriteUsbDescriptorTables(Compiler& c) {
  if (UsbDescriptorRefusal(c.model.UsbSettings)) return;  // refused by the project's check
  const std::vector<UsbTable> tables = UsbDescriptorTables(c.model.UsbSettings);
  for (const UsbTable& table : tables) {
    if (table.rows.empty()) {
      WriteProjectInclude(c, table.label);
      continue;
    }
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
      std::string data = table.rows[k].data;
      AddDataTable(c, data, k == 0 ? table.label : std::string(), true);
    }
  }
}

}  // namespace veldrano::compiler
