#pragma once
// The HID devices of this machine through hidapi (hidraw). Report lengths
// come from each device's report descriptor in sysfs, which needs no access
// to the device itself; reading and writing open the device node, which a
// user needs the rights for (a udev rule, see README).
#include <map>
#include <memory>

#include "veldrano/ui/tools/hid_terminal/hid_backend.h"

namespace veldrano::tools {

class HidapiBackend final : public HidBackend {
 public:
  HidapiBackend();
  ~HidapiBackend() override;

  std::vector<HidDeviceInfo> Enumerate() override;
  std::optional<std::vector<std::uint8_t>> ReadReport(const std::string& path) override;
  bool WriteReport(const std::string& path, const std::vector<std::uint8_t>& report) override;
  void Close(const std::string& path) override;

 private:
  struct Open;
  Open* Device(const std::string& path);

  std::map<std::string, std::unique_ptr<Open>> open_;
};

}  // namespace veldrano::tools
