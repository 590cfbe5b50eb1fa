/*
 * Runs one QSerialPort for the terminal and turns refusals and Qt errors into a numbered
 * SerialFailure; an empty result means success. The slot number selects a device path from
 * comSlots_, and the settings text is parsed again at each opening. The slot can change only while
 * the port is closed, the settings at any time. Arriving bytes are announced by Received and
 * fetched with Input, while a device that goes away closes the port and is announced by Lost.
 */
#include "veldrano/ui/tools/usart_terminal/serial_port.h"

#include <QSerialPortInfo>
#include <QSettings>
#include <variant>

namespace veldrano::tools {

namespace {

constexpr int kNoDevice = 8002;
constexpr int kPortAlreadyOpen = 8005;
constexpr int kPortNotOpen = 8012;
constexpr int kPortFailure = 8000;  // plus the system's error kind

QSerialPort::Parity ToQt(Parity parity) {
  switch (parity) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

}  // namespace

SerialPort::SerialPort(const ComSlots& comSlots, QObject* parent) : QObject(parent), comSlots_(comSlots) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::Received);
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    // A device unplugged, or a line hung up (reads fail from then on).
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen()) return;
    // Taken before close(), which resets the error text.
    const SerialFailure failure = Failure();
    port_.close();
    emit Lost(failure);
  });
}

SerialFailure SerialPort::Failure() const {
  return {kPortFailure + static_cast<int>(port_.error()), port_.errorString().toStdString()};
}

SerialResult SerialPort::SetCommPort(int number) {
  if (port_.isOpen()) return SerialFailure{kPortAlreadyOpen, "Port already open"};
  if (number < 1 || number > kComSlotCount) return SerialFailure{kNoDevice, "Invalid port number"};
  commPort_ = number;
  return {};
}

SerialResult SerialPort::SetPortOpen(bool open) {
  if (!open) {
    port_.close();
    return {};
  }
  if (port_.isOpen()) return SerialFailure{kPortAlreadyOpen, "Port already open"};
  // SetCommPort admits only 1 to kComSlotCount and the number starts at 1, so the index stays in
  // range.
  const std::string& device = comSlots_[static_cast<std::size_t>(commPort_ - 1)];
  if (device.empty()) {
    return SerialFailure{kNoDevice, "No serial device is assigned to COM" + std::to_string(commPort_)};
  }
  const auto parsed = ParseSettings(settings_);
  if (const auto* failure = std::get_if<SerialFailure>(&parsed)) return *failure;
  port_.setPortName(QString::fromStdString(device));
  // Clears an earlier error, so that Failure() describes this opening.
  port_.clearError();
  if (!port_.open(QIODevice::ReadWrite)) return Failure();
  // Discards bytes left in the buffers, so the terminal does not start with old input. The port
  // must be open for this.
  port_.clear();
  // The condition is true on failure, since the optional then holds a value. The port is closed
  // again, so a failed opening never leaves it open.
  if (SerialResult failure = Apply(std::get<SerialSettings>(parsed))) {
    port_.close();
    return failure;
  }
  return {};
}

SerialResult SerialPort::Apply(const SerialSettings& s) {
  port_.clearError();
  // The chain stops at the first setter that fails, so Failure() reports that one. The data bits
  // can be cast because Qt's enum values equal the bit counts 5 to 8.
  const bool applied = port_.setBaudRate(static_cast<qint32>(s.speed)) &&
                       port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                       port_.setParity(ToQt(s.parity)) &&
                       port_.setStopBits(s.stopBits == StopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                       port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!applied) return Failure();
  return {};
}

SerialResult SerialPort::SetSettings(const std::string& text) {
  const auto parsed = ParseSettings(text);
  if (const auto* failure = std::get_if<SerialFailure>(&parsed)) return *failure;
  // An open port must accept the settings before the text is stored; for a closed one, parsing is
  // enough and they are applied at the next opening.
  if (port_.isOpen()) {
    if (SerialResult failure = Apply(std::get<SerialSettings>(parsed))) return failure;
  }
  settings_ = text;
  return {};
}

std::string SerialPort::Input() {
  // The conversion goes by length, so zero bytes in the input are kept.
  const QByteArray bytes = port_.readAll();
  return bytes.toStdString();
}

SerialResult SerialPort::Output(const std::string& bytes) {
  if (!port_.isOpen()) return SerialFailure{kPortNotOpen, "Operation valid only when the port is open"};
  if (bytes.empty()) return {};
  port_.clearError();
  if (port_.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return Failure();
  // write() only queues the bytes; flush() sends what the system accepts now instead of waiting
  // for the event loop.
  port_.flush();
  return {};
}

ComSlots MachineComSlots(const std::string& appTitle) {
  std::vector<std::string> found;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    found.push_back(info.systemLocation().toStdString());
  }
  ComSlots chosen;
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(appTitle));
  for (int n = 1; n <= kComSlotCount; ++n) {
    // A missing or blank key becomes "", which leaves the slot to AssignComSlots. Com1 is stored
    // at index 0.
    chosen[static_cast<std::size_t>(n - 1)] =
        store.value(QString("Terminal/Com%1").arg(n)).toString().trimmed().toStdString();
  }
  return AssignComSlots(std::move(found), chosen);
}

}  // namespace veldrano::tools
