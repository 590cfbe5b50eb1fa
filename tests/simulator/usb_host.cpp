#include "usb_host.h"

#include <cstdio>

#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kGetDescriptor = 6, kSetAddress = 5, kSetConfiguration = 9, kSetInterface = 11,
                  kClearFeature = 1;
constexpr uint8_t kDeviceDescriptor = 1;

std::string Bytes(const std::vector<uint8_t>& data) {
  std::string text;
  char buf[4];
  for (uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    text += (text.empty() ? "" : " ") + std::string(buf);
  }
  return text;
}

std::string PacketName(UsbToken token, int endpoint) {
  return std::string(UsbTokenName(token)) + " to endpoint " + std::to_string(endpoint);
}

}  // namespace

std::vector<uint8_t> UsbSetup::Bytes() const {
  return {requestType,
          request,
          static_cast<uint8_t>(value),
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(index),
          static_cast<uint8_t>(index >> 8),
          static_cast<uint8_t>(length),
          static_cast<uint8_t>(length >> 8)};
}

UsbSetup UsbSetup::GetDescriptor(uint8_t type, uint8_t index, uint16_t length) {
  return {0x80, kGetDescriptor, static_cast<uint16_t>((type << 8) | index), 0, length};
}

UsbSetup UsbSetup::SetAddress(uint8_t address) { return {0x00, kSetAddress, address, 0, 0}; }

UsbSetup UsbSetup::SetConfiguration(uint8_t configuration) {
  return {0x00, kSetConfiguration, configuration, 0, 0};
}

std::string UsbHost::Packet::Text() const {
  std::string text = std::string(UsbTokenName(token)) + " a" + std::to_string(address) + " ep" +
                     std::to_string(endpoint);
  if (toggle >= 0) text += " DATA" + std::to_string(toggle) + " [" + qorsim::Bytes(data) + "]";
  text += std::string(" ") + UsbHandshakeName(handshake);
  if (retries) text += " after " + std::to_string(retries) + " retries";
  if (!note.empty()) text += " (" + note + ")";
  return text;
}

UsbHost::UsbHost(Simulator& sim, UsbModule& usb) : sim_(sim), usb_(usb) {
  maxPacket_.fill(64);
  maxPacket_[0] = 8;
}

void UsbHost::SetMaxPacket(int endpoint, int size) {
  maxPacket_.at(static_cast<std::size_t>(endpoint)) = size;
  if (endpoint == 0) ep0Size_ = size;
}

void UsbHost::SetFrameCycles(uint64_t cycles) {
  frameCycles_ = cycles;
  nextFrame_ = sim_.Cycles() + cycles;
}

void UsbHost::StepFirmware() {
  sim_.Step();
  if (frameCycles_ && !suspended_ && sim_.Cycles() >= nextFrame_) {
    usb_.StartOfFrame(frame_);
    frame_ = static_cast<uint16_t>((frame_ + 1) & 0x7FF);
    nextFrame_ += frameCycles_;
  }
}

void UsbHost::Run(uint64_t cycles) {
  const uint64_t end = sim_.Cycles() + cycles;
  while (sim_.Cycles() < end) StepFirmware();
}

UsbHost::Result UsbHost::BusReset() {
  Result r;
  const uint64_t start = sim_.Cycles();
  while (!usb_.Connected() && sim_.Cycles() - start < budget_) StepFirmware();
  if (!usb_.Connected()) {
    r.error = "the device did not connect within " + std::to_string(budget_) +
              " cycles (USBEN and the pull-up, UPUEN)";
    return r;
  }
  suspended_ = false;
  usb_.BusReset();
  address_ = 0;
  maxPacket_[0] = ep0Size_;
  ResetToggles(0);
  Run(recovery_);
  return r;
}

void UsbHost::Suspend() {
  suspended_ = true;
  usb_.BusIdle();
  Run(recovery_);
}

void UsbHost::Resume() {
  suspended_ = false;
  usb_.BusActivity();
  Run(recovery_);
}

void UsbHost::ResetToggles(int firstEndpoint) {
  for (int ep = firstEndpoint; ep < 16; ++ep) inToggle_[ep] = outToggle_[ep] = 0;
}

UsbHost::Packet UsbHost::Exchange(UsbToken token, int endpoint, int toggle, const std::vector<uint8_t>& data) {
  Packet p;
  p.token = token;
  p.address = address_;
  p.endpoint = endpoint;
  const uint64_t start = sim_.Cycles();
  for (;;) {
    UsbModule::Answer a = usb_.Transaction(token, address_, endpoint, toggle, data);
    if (a.completed || a.handshake == UsbHandshake::kStall || sim_.Cycles() - start >= budget_) {
      p.handshake = a.handshake;
      p.completed = a.completed;
      p.dropped = a.dropped;
      p.overrun = a.overrun;
      p.note = a.why;
      if (token == UsbToken::kIn) {
        p.toggle = a.toggle;
        p.data = a.data;
      } else {
        p.toggle = toggle;
        p.data = data;
      }
      break;
    }
    ++p.retries;
    StepFirmware();
  }
  p.cycle = sim_.Cycles();
  log_.push_back(p);
  return p;
}

// Ends the call when the packet stalled or never went over.
bool UsbHost::Ended(Result& r, const Packet& p) {
  r.packets.push_back(p);
  const std::string name = PacketName(p.token, p.endpoint);
  if (p.handshake == UsbHandshake::kStall) {
    r.stalled = true;
    r.error = name + " was stalled: " + p.note;
    return true;
  }
  if (!p.completed) {
    r.error = name + " got " + UsbHandshakeName(p.handshake) + " for " + std::to_string(budget_) +
              " cycles: " + p.note;
    return true;
  }
  if (p.overrun) {
    r.error = name + ": " + p.note;
    return true;
  }
  return false;
}

bool UsbHost::ValidEndpoint(Result& r, int endpoint) {
  if (endpoint >= 0 && endpoint < 16) return true;
  r.error = "there is no endpoint " + std::to_string(endpoint);
  return false;
}

bool UsbHost::SetupInto(Result& r, const std::vector<uint8_t>& request, int endpoint) {
  if (!ValidEndpoint(r, endpoint)) return false;
  if (request.size() != 8) {
    r.error = "a SETUP packet has 8 bytes, not " + std::to_string(request.size());
    return false;
  }
  if (Ended(r, Exchange(UsbToken::kSetup, endpoint, 0, request))) return false;
  inToggle_[endpoint] = outToggle_[endpoint] = 1;
  return true;
}

bool UsbHost::InInto(Result& r, int endpoint) {
  if (!ValidEndpoint(r, endpoint)) return false;
  const Packet p = Exchange(UsbToken::kIn, endpoint, -1, {});
  if (Ended(r, p)) return false;
  const std::string name = PacketName(p.token, endpoint);
  if (p.toggle != inToggle_[endpoint]) {
    r.error = name + " came as DATA" + std::to_string(p.toggle) + " where DATA" +
              std::to_string(inToggle_[endpoint]) + " was due";
    return false;
  }
  inToggle_[endpoint] ^= 1;
  if (static_cast<int>(p.data.size()) > maxPacket_[endpoint]) {
    r.error = name + " carried " + std::to_string(p.data.size()) + " bytes, more than its packet size " +
              std::to_string(maxPacket_[endpoint]);
    return false;
  }
  r.data.insert(r.data.end(), p.data.begin(), p.data.end());
  return true;
}

bool UsbHost::OutInto(Result& r, int endpoint, const std::vector<uint8_t>& data, bool statusStage) {
  if (!ValidEndpoint(r, endpoint)) return false;
  const Packet p = Exchange(UsbToken::kOut, endpoint, outToggle_[endpoint], data);
  if (Ended(r, p)) return false;
  outToggle_[endpoint] ^= 1;
  // A status stage dropped by a descriptor armed for the next SETUP is as good as taken.
  if (p.dropped && !statusStage) {
    r.error = PacketName(p.token, endpoint) + ": " + p.note;
    return false;
  }
  return true;
}

UsbHost::Result UsbHost::Setup(const std::vector<uint8_t>& request, int endpoint) {
  Result r;
  SetupInto(r, request, endpoint);
  return r;
}

UsbHost::Result UsbHost::In(int endpoint) {
  Result r;
  InInto(r, endpoint);
  return r;
}

UsbHost::Result UsbHost::Out(int endpoint, const std::vector<uint8_t>& data) {
  Result r;
  OutInto(r, endpoint, data, false);
  return r;
}

UsbHost::Result UsbHost::ControlRead(const UsbSetup& setup) {
  if (setup.length == 0) return ControlWrite(setup);
  Result r;
  if (!SetupInto(r, setup.Bytes(), 0)) return r;
  for (;;) {
    const std::size_t before = r.data.size();
    if (!InInto(r, 0)) return r;
    if (r.data.size() > setup.length) {
      r.error = "the data stage carried " + std::to_string(r.data.size()) + " bytes for a wLength of " +
                std::to_string(setup.length);
      return r;
    }
    if (static_cast<int>(r.data.size() - before) < maxPacket_[0] || r.data.size() == setup.length) break;
  }
  if (setup.requestType == 0x80 && setup.request == kGetDescriptor && (setup.value >> 8) == kDeviceDescriptor &&
      r.data.size() >= 8) {
    const int size = r.data[7];
    if (size != 8 && size != 16 && size != 32 && size != 64) {
      r.error = "the device descriptor gives bMaxPacketSize0 " + std::to_string(size);
      return r;
    }
    maxPacket_[0] = size;
  }
  outToggle_[0] = 1;
  OutInto(r, 0, {}, true);
  return r;
}

UsbHost::Result UsbHost::ControlWrite(const UsbSetup& setup, const std::vector<uint8_t>& data) {
  Result r;
  if (data.size() != setup.length) {
    r.error = std::to_string(data.size()) + " bytes to write for a wLength of " + std::to_string(setup.length);
    return r;
  }
  if (!SetupInto(r, setup.Bytes(), 0)) return r;
  const std::size_t size = static_cast<std::size_t>(maxPacket_[0]);
  for (std::size_t at = 0; at < data.size(); at += size) {
    const auto end = data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + size));
    if (!OutInto(r, 0, {data.begin() + static_cast<std::ptrdiff_t>(at), end}, false)) return r;
  }
  inToggle_[0] = 1;
  if (!InInto(r, 0)) return r;
  if (!r.data.empty()) {
    r.error = "the status stage carried " + std::to_string(r.data.size()) + " bytes";
    return r;
  }
  Applied(setup);
  return r;
}

// What a completed standard request changes on the host's side.
void UsbHost::Applied(const UsbSetup& setup) {
  if (setup.requestType == 0x00 && setup.request == kSetAddress) address_ = setup.value & 0x7F;
  if ((setup.requestType == 0x00 && setup.request == kSetConfiguration) ||
      (setup.requestType == 0x01 && setup.request == kSetInterface))
    ResetToggles(1);
  if (setup.requestType == 0x02 && setup.request == kClearFeature && setup.value == 0) {
    const int ep = setup.index & 0x0F;
    (setup.index & 0x80 ? inToggle_ : outToggle_)[ep] = 0;
  }
}

std::string UsbHost::LogText() const {
  std::string text;
  for (const Packet& p : log_) text += std::to_string(p.cycle) + ": " + p.Text() + "\n";
  return text;
}

}  // namespace qorsim
