#pragma once
// A HID backend over devices the test plugs in and out: reports it queues
// for reading, reports the host wrote.
#include <deque>
#include <map>
#include <memory>

#include "veldrano/ui/tools/hid_terminal/hid_backend.h"

namespace veldrano::tools::testing {

struct FakeHidBus {
  std::vector<HidDeviceInfo> devices;
  std::map<std::string, std::deque<std::vector<std::uint8_t>>> input;  // by path
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> written;
  std::vector<std::string> closed;
  bool writeFails = false;

  // A board of the generated firmware: 64-byte reports both ways.
  static HidDeviceInfo Board(const std::string& path, const std::string& product = "Board") {
    return {path, 0x1234, 0x5A6B, 0x100, "Veldrano", product, "S1", 65, 65};
  }
  void Unplug(const std::string& path) {
    std::erase_if(devices, [&](const HidDeviceInfo& d) { return d.path == path; });
  }
};

class FakeHidBackend final : public HidBackend {
 public:
  explicit FakeHidBackend(FakeHidBus& bus) : bus_(bus) {}
  std::vector<HidDeviceInfo> Enumerate() override { return bus_.devices; }
  std::optional<std::vector<std::uint8_t>> ReadReport(const std::string& path) override {
    auto& queue = bus_.input[path];
    if (queue.empty()) return std::nullopt;
    std::vector<std::uint8_t> report = queue.front();
    queue.pop_front();
    return report;
  }
  bool WriteReport(const std::string& path, const std::vector<std::uint8_t>& report) override {
    if (bus_.writeFails) return false;
    bus_.written.emplace_back(path, report);
    return true;
  }
  void Close(const std::string& path) override { bus_.closed.push_back(path); }

 private:
  FakeHidBus& bus_;
};

inline std::unique_ptr<HidBackend> MakeFake(FakeHidBus& bus) { return std::make_unique<FakeHidBackend>(bus); }

}  // namespace veldrano::tools::testing
