#pragma once
// The terminal's serial port: the port number (the "Com" slot 1 to 4), the
// settings text, open and closed, the bytes waiting and the bytes to send.
// Every refusal is a failure with a number and a description.
#include <QObject>
#include <QSerialPort>
#include <optional>
#include <string>

#include "veldrano/ui/tools/usart_terminal/port_slots.h"
#include "veldrano/ui/tools/usart_terminal/serial_settings.h"

namespace veldrano::tools {

using SerialResult = std::optional<SerialFailure>;  // empty on success

class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(const ComSlots& comSlots, QObject* parent = nullptr);

  const ComSlots& Slots() const { return comSlots_; }
  int CommPort() const { return commPort_; }
  // Only while the port is closed.
  SerialResult SetCommPort(int number);
  bool PortOpen() const { return port_.isOpen(); }
  // Opens the slot's device with the current settings, or closes it.
  SerialResult SetPortOpen(bool open);
  const std::string& Settings() const { return settings_; }
  // A text the port cannot take is refused and the old one kept.
  SerialResult SetSettings(const std::string& text);
  // Every byte waiting.
  std::string Input();
  SerialResult Output(const std::string& bytes);

 signals:
  // Bytes have arrived.
  void Received();
  // The open device went away or its line hung up; the port is closed.
  void Lost(const SerialFailure& failure);

 private:
  SerialFailure Failure() const;
  SerialResult Apply(const SerialSettings& settings);

  ComSlots comSlots_;
  int commPort_ = 1;
  std::string settings_ = kDefaultSerialSettings;
  QSerialPort port_;
};

// The slots of this machine: the serial devices found, and the user's own
// choices under the keys Terminal/Com1 to Terminal/Com4 of the application's
// settings store (`appTitle`, as the main window keeps its placement).
ComSlots MachineComSlots(const std::string& appTitle);

}  // namespace veldrano::tools
