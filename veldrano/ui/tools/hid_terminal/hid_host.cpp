/*
 * Drives the polling core from two timers, one for the device list and one for reports, which run
 * only between connect and disconnect. Each poll's notifications go out as signals and are routed
 * to the handlers on delivery.
 */
#include "veldrano/ui/tools/hid_terminal/hid_host.h"

namespace veldrano::tools {

namespace {

constexpr int kDevicesInterval = 500;  // ms
constexpr int kReadsInterval = 10;     // ms

}  // namespace

HidHost::HidHost(std::unique_ptr<HidBackend> backend, QObject* parent)
    : QObject(parent), HidHostCore(std::move(backend)) {
  devicesTimer_.setInterval(kDevicesInterval);
  readsTimer_.setInterval(kReadsInterval);
  connect(&devicesTimer_, &QTimer::timeout, this, &HidHost::PollDevices);
  connect(&readsTimer_, &QTimer::timeout, this, &HidHost::PollReads);
  // Queued: the handlers run from the event loop after the poll has returned, so a notification
  // can still be waiting when the layer disconnects, and Deliver checks for that.
  connect(this, &HidHost::Notified, this, &HidHost::Deliver, Qt::QueuedConnection);
}

bool HidHost::ConnectToHID(HidNotifyHandlers& handlers) {
  handlers_ = &handlers;
  const bool connected = Connect();
  devicesTimer_.start();
  readsTimer_.start();
  return connected;
}

bool HidHost::DisconnectFromHID() {
  const bool disconnected = Disconnect();
  devicesTimer_.stop();
  readsTimer_.stop();
  handlers_ = nullptr;
  return disconnected;
}

void HidHost::PollDevices() { Post(HidHostCore::PollDevices()); }

void HidHost::PollReads() { Post(HidHostCore::PollReads()); }

void HidHost::Post(const std::vector<HidNotification>& notifications) {
  for (const HidNotification& n : notifications) emit Notified(n.event, n.handle);
}

void HidHost::Deliver(int event, int handle) {
  if (handlers_ && Connected()) RouteHidNotification(*handlers_, {event, handle});
}

}  // namespace veldrano::tools
