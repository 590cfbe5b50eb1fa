#pragma once
// The HID layer the HID terminal talks to: the calls of a HID host library
// (device count, handles, identity, report lengths, read notification, reads
// and writes) over a HidBackend, and the notifications it raises while
// connected. Handles are numbers from 1, each naming one attachment of a
// device; 0 names no device.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "veldrano/ui/tools/hid_terminal/hid_backend.h"

namespace veldrano::tools {

using HidHandle = std::int32_t;

// The notification's event number (wParam) and device handle (lParam).
enum class HidEvent { Plugged = 1, Unplugged = 2, Changed = 3, ReadReady = 4 };
struct HidNotification {
  int event = 0;
  HidHandle handle = 0;
  bool operator==(const HidNotification&) const = default;
};

// The connected window's handlers of the four notifications.
class HidNotifyHandlers {
 public:
  virtual ~HidNotifyHandlers() = default;
  virtual void OnPlugged(HidHandle handle) = 0;
  virtual void OnUnplugged(HidHandle handle) = 0;
  virtual void OnChanged() = 0;
  virtual void OnRead(HidHandle handle) = 0;
};

// Hands a notification to its handler: events 1 to 4 each call theirs;
// false for any other event number, which calls none.
bool RouteHidNotification(HidNotifyHandlers& handlers, const HidNotification& notification);

class HidHostCore {
 public:
  explicit HidHostCore(std::unique_ptr<HidBackend> backend);
  virtual ~HidHostCore();

  // Connect and Disconnect both take the list of devices afresh, without
  // notifications; Disconnect also turns reading off. Either may repeat.
  bool Connect();
  bool Disconnect();
  bool Connected() const { return connected_; }

  std::int32_t GetItemCount() const { return static_cast<std::int32_t>(devices_.size()); }
  // 0 for an index outside the list.
  HidHandle GetItem(std::int32_t index) const;
  std::int32_t GetVendorID(HidHandle handle) const;
  std::int32_t GetProductID(HidHandle handle) const;
  std::int32_t GetVersion(HidHandle handle) const;
  std::string GetVendorName(HidHandle handle) const;
  std::string GetProductName(HidHandle handle) const;
  std::string GetSerialNumber(HidHandle handle) const;
  std::int32_t GetInputReportLength(HidHandle handle) const;
  std::int32_t GetOutputReportLength(HidHandle handle) const;
  // Reports of a device are polled only while its read notification is on.
  void SetReadNotify(HidHandle handle, bool on);
  // Copies the oldest waiting report of the device into `buffer` (as much as
  // fits; the rest of the buffer is zeroed); false when none waits.
  bool Read(HidHandle handle, std::vector<std::uint8_t>& buffer);
  // Sends `buffer` as one output report, cut or padded with zeros to the
  // output report length, to the first listed device with these identifiers.
  bool WriteEx(std::int32_t vendorId, std::int32_t productId, const std::vector<std::uint8_t>& buffer);

  // The 500 ms comparison: the devices that left (2 each) and came (1 each),
  // then 3 when the list changed. Nothing while disconnected.
  std::vector<HidNotification> PollDevices();
  // Reads what waits on devices whose read notification is on: 4 per report.
  std::vector<HidNotification> PollReads();

 private:
  struct Device {
    HidHandle handle;
    HidDeviceInfo info;
  };
  const HidDeviceInfo* Find(HidHandle handle) const;
  // A field of the device's record; empty or 0 for no such device.
  template <class T>
  T Field(HidHandle handle, T HidDeviceInfo::*field) const {
    const HidDeviceInfo* info = Find(handle);
    return info ? info->*field : T{};
  }
  std::vector<HidNotification> Relist();

  std::unique_ptr<HidBackend> backend_;
  std::vector<Device> devices_;
  HidHandle nextHandle_ = 1;
  bool connected_ = false;
  std::vector<HidHandle> reading_;
  std::map<HidHandle, std::deque<std::vector<std::uint8_t>>> waiting_;
};

}  // namespace veldrano::tools
