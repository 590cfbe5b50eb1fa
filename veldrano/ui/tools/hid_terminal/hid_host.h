#pragma once
// The HID layer on the user-interface thread: the library calls of
// HidHostCore, a comparison of the device list every 500 ms and a poll of
// input reports while connected; each notification reaches the connected
// handlers as a queued signal, and only while they are still connected.
#include <QObject>
#include <QTimer>

#include "veldrano/ui/tools/hid_terminal/hid_host_core.h"

namespace veldrano::tools {

class HidHost : public QObject, public HidHostCore {
  Q_OBJECT
 public:
  explicit HidHost(std::unique_ptr<HidBackend> backend, QObject* parent = nullptr);

  // ConnectToHID: the handlers get the notifications from now on.
  bool ConnectToHID(HidNotifyHandlers& handlers);
  // DisconnectFromHID: no handler runs after it, not even for notifications
  // already posted. Harmless while disconnected.
  bool DisconnectFromHID();

  // The timers' work, also for tests.
  void PollDevices();
  void PollReads();

 signals:
  void Notified(int event, int handle);

 private:
  void Post(const std::vector<HidNotification>& notifications);
  void Deliver(int event, int handle);

  HidNotifyHandlers* handlers_ = nullptr;
  QTimer devicesTimer_;
  QTimer readsTimer_;
};

}  // namespace veldrano::tools
