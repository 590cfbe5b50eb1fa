/*
 * Keeps a list of attached devices, numbers them, and turns polls of the backend into
 * notifications for the caller to route. Relist is the one place that changes the list; it matches
 * devices by path, so a handle holds as long as its path stays listed. Reports flow from the
 * backend into a queue per device in PollReads and leave it in Read. Turning read notification off
 * drops that queue and closes the device.
 */
#include "veldrano/ui/tools/hid_terminal/hid_host_core.h"

#include <algorithm>

namespace veldrano::tools {

namespace {

// Reports kept per device until read; older ones go first.
constexpr std::size_t kWaitingLimit = 256;
// Reports taken from one device in one poll.
constexpr int kReadsPerPoll = 16;

}  // namespace

bool RouteHidNotification(HidNotifyHandlers& handlers, const HidNotification& notification) {
  switch (static_cast<HidEvent>(notification.event)) {
    case HidEvent::Plugged:
      handlers.OnPlugged(notification.handle);
      return true;
    case HidEvent::Unplugged:
      handlers.OnUnplugged(notification.handle);
      return true;
    case HidEvent::Changed:
      handlers.OnChanged();
      return true;
    case HidEvent::ReadReady:
      handlers.OnRead(notification.handle);
      return true;
  }
  return false;
}

HidHostCore::HidHostCore(std::unique_ptr<HidBackend> backend) : backend_(std::move(backend)) { Relist(); }

HidHostCore::~HidHostCore() {
  for (const Device& device : devices_) backend_->Close(device.info.path);
}

bool HidHostCore::Connect() {
  Relist();
  connected_ = true;
  return true;
}

bool HidHostCore::Disconnect() {
  // Walks a copy, because SetReadNotify erases from reading_ during the loop.
  for (HidHandle handle : std::vector<HidHandle>(reading_)) SetReadNotify(handle, false);
  connected_ = false;
  // The changes found here are dropped; the list already holds them, so a later poll does not
  // raise them either.
  Relist();
  return true;
}

const HidDeviceInfo* HidHostCore::Find(HidHandle handle) const {
  for (const Device& device : devices_) {
    if (device.handle == handle) return &device.info;
  }
  return nullptr;
}

HidHandle HidHostCore::GetItem(std::int32_t index) const {
  // With an empty list, a caller asking for the last item passes 0 - 1 = -1 and gets handle 0.
  if (index < 0 || index >= GetItemCount()) return 0;
  return devices_[static_cast<std::size_t>(index)].handle;
}

std::int32_t HidHostCore::GetVendorID(HidHandle handle) const { return Field(handle, &HidDeviceInfo::vendorId); }

std::int32_t HidHostCore::GetProductID(HidHandle handle) const { return Field(handle, &HidDeviceInfo::productId); }

std::int32_t HidHostCore::GetVersion(HidHandle handle) const { return Field(handle, &HidDeviceInfo::version); }

std::string HidHostCore::GetVendorName(HidHandle handle) const { return Field(handle, &HidDeviceInfo::vendorName); }

std::string HidHostCore::GetProductName(HidHandle handle) const { return Field(handle, &HidDeviceInfo::productName); }

std::string HidHostCore::GetSerialNumber(HidHandle handle) const {
  return Field(handle, &HidDeviceInfo::serialNumber);
}

std::int32_t HidHostCore::GetInputReportLength(HidHandle handle) const {
  return Field(handle, &HidDeviceInfo::inputReportLength);
}

std::int32_t HidHostCore::GetOutputReportLength(HidHandle handle) const {
  return Field(handle, &HidDeviceInfo::outputReportLength);
}

void HidHostCore::SetReadNotify(HidHandle handle, bool on) {
  const auto at = std::find(reading_.begin(), reading_.end(), handle);
  // An unknown handle, 0 included, is never added, and a repeated switch-on adds no second entry
  // that would poll the device twice.
  if (on && at == reading_.end() && Find(handle)) reading_.push_back(handle);
  if (!on && at != reading_.end()) {
    reading_.erase(at);
    waiting_.erase(handle);
    if (const HidDeviceInfo* info = Find(handle)) backend_->Close(info->path);
  }
}

bool HidHostCore::Read(HidHandle handle, std::vector<std::uint8_t>& buffer) {
  const auto at = waiting_.find(handle);
  if (at == waiting_.end() || at->second.empty()) return false;
  // The report leaves the queue even when the buffer is too short: of 9 bytes, a buffer of 4 gets
  // the first 4 and the rest is lost.
  const std::vector<std::uint8_t> report = std::move(at->second.front());
  at->second.pop_front();
  std::fill(buffer.begin(), buffer.end(), 0);
  std::copy_n(report.begin(), std::min(report.size(), buffer.size()), buffer.begin());
  return true;
}

bool HidHostCore::WriteEx(std::int32_t vendorId, std::int32_t productId, const std::vector<std::uint8_t>& buffer) {
  for (const Device& device : devices_) {
    if (device.info.vendorId != vendorId || device.info.productId != productId) continue;
    // The search ends at the first match, even if a later device with the same identifiers could
    // take output reports.
    if (device.info.outputReportLength < 1) return false;
    std::vector<std::uint8_t> report(buffer);
    // {0, 5} for a report length of 4 goes out as {0, 5, 0, 0}.
    report.resize(static_cast<std::size_t>(device.info.outputReportLength), 0);
    return backend_->WriteReport(device.info.path, report);
  }
  return false;
}

// Example: with A as 1 and B as 2 listed, finding B and C gives {2, 1} for A gone, {1, 3} for C
// new and then {3, 0}; the list is now B as 2, C as 3.
std::vector<HidNotification> HidHostCore::Relist() {
  std::vector<HidDeviceInfo> found = backend_->Enumerate();
  // One entry per device, however many collections it reports.
  std::vector<HidDeviceInfo> present;
  for (HidDeviceInfo& info : found) {
    const bool seen = std::any_of(present.begin(), present.end(),
                                  [&](const HidDeviceInfo& other) { return other.path == info.path; });
    if (!seen) present.push_back(std::move(info));
  }
  std::vector<HidNotification> events;
  std::vector<Device> kept;
  for (const Device& device : devices_) {
    const bool stays = std::any_of(present.begin(), present.end(),
                                   [&](const HidDeviceInfo& info) { return info.path == device.info.path; });
    if (stays) continue;
    // Must run while devices_ still holds the leaving device, since SetReadNotify finds the path
    // to close there.
    SetReadNotify(device.handle, false);
    // Covers a device whose reading was never on, which SetReadNotify leaves alone.
    backend_->Close(device.info.path);
    events.push_back({static_cast<int>(HidEvent::Unplugged), device.handle});
  }
  for (HidDeviceInfo& info : present) {
    const auto old = std::find_if(devices_.begin(), devices_.end(),
                                  [&](const Device& device) { return device.info.path == info.path; });
    if (old != devices_.end()) {
      kept.push_back({old->handle, std::move(info)});
    } else {
      kept.push_back({nextHandle_, std::move(info)});
      events.push_back({static_cast<int>(HidEvent::Plugged), nextHandle_++});
    }
  }
  devices_ = std::move(kept);
  if (!events.empty()) events.push_back({static_cast<int>(HidEvent::Changed), 0});
  return events;
}

std::vector<HidNotification> HidHostCore::PollDevices() {
  if (!connected_) return {};
  return Relist();
}

std::vector<HidNotification> HidHostCore::PollReads() {
  std::vector<HidNotification> events;
  if (!connected_) return events;
  for (HidHandle handle : reading_) {
    const HidDeviceInfo* info = Find(handle);
    if (!info) continue;
    auto& queue = waiting_[handle];
    // The cap keeps a device that sends without pause from holding up the poll and the devices
    // after it.
    for (int i = 0; i < kReadsPerPoll; ++i) {
      std::optional<std::vector<std::uint8_t>> report = backend_->ReadReport(info->path);
      if (!report) break;
      // At the limit the oldest report gives way, but its notification was already raised, so
      // there can be more notifications than reports and a late Read returns false.
      if (queue.size() == kWaitingLimit) queue.pop_front();
      queue.push_back(std::move(*report));
      events.push_back({static_cast<int>(HidEvent::ReadReady), handle});
    }
  }
  return events;
}

}  // namespace veldrano::tools
