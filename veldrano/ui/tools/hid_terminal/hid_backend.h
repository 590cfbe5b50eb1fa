#pragma once
// What the HID layer needs of the machine's HID devices: the devices present
// and, by path, their input reports (without waiting) and output reports.
// hidapi serves the program; tests use a fake.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::tools {

struct HidDeviceInfo {
  std::string path;  // names the device while it is attached
  std::int32_t vendorId = 0;
  std::int32_t productId = 0;
  std::int32_t version = 0;
  std::string vendorName;
  std::string productName;
  std::string serialNumber;
  // In bytes, the report-identifier byte included; 0 without such reports.
  std::int32_t inputReportLength = 0;
  std::int32_t outputReportLength = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  virtual std::vector<HidDeviceInfo> Enumerate() = 0;
  // One waiting input report, byte 0 the report identifier; nothing when none
  // waits or the device cannot be read. Opens the device on first use.
  virtual std::optional<std::vector<std::uint8_t>> ReadReport(const std::string& path) = 0;
  // Sends one output report (byte 0 the report identifier); false on failure.
  virtual bool WriteReport(const std::string& path, const std::vector<std::uint8_t>& report) = 0;
  // Closes the device when it is open.
  virtual void Close(const std::string& path) = 0;
};

}  // namespace veldrano::tools
