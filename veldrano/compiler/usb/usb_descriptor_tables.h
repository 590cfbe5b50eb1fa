#pragma once
// The descriptor tables of the USB HID firmware, as "db" rows of the project
// include file: device, configuration (with interface, HID and endpoint
// descriptors), HID report descriptor and string descriptors 0 to 3. The
// firmware reads them through one-byte offsets from LABEL_Descriptor_Start.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/project/model/settings_records.h"

namespace veldrano::compiler {

struct Compiler;

// One row: its data text ("0x12, 0x01") and the bytes it holds (1 or 2).
struct UsbTableRow {
  std::string data;
  int bytes = 2;
};

// A labelled table; an empty one is written as its label alone.
struct UsbTable {
  std::string label;
  std::vector<UsbTableRow> rows;
};

// Every offset the firmware reaches is one byte.
inline constexpr int32_t kUsbDescriptorBytesLimit = 256;

// The tables for the settings, in program-memory order.
std::vector<UsbTable> UsbDescriptorTables(const UsbSettings& usb);

// The bytes of all tables together.
int32_t UsbDescriptorBytes(const std::vector<UsbTable>& tables);

// The refusal of tables beyond the one-byte offsets; nullopt when they fit.
std::optional<std::string> UsbDescriptorRefusal(const UsbSettings& usb);

// Writes the tables into the project include file; nothing for tables the
// project's check refused.
void WriteUsbDescriptorTables(Compiler& c);

}  // namespace veldrano::compiler
