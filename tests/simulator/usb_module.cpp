#include "usb_module.h"

#include <algorithm>

#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

// UIR / UIE
constexpr uint8_t kUrstif = 0x01, kUerrif = 0x02, kActvif = 0x04, kTrnif = 0x08, kIdleif = 0x10,
                  kStallif = 0x20, kSofif = 0x40;
// UCON
constexpr uint8_t kPpbrst = 0x40, kSe0 = 0x20, kPktdis = 0x10, kUsben = 0x08, kSuspnd = 0x02;
// UCFG
constexpr uint8_t kUpuen = 0x10, kFsen = 0x04, kPpbMask = 0x03;
// UEPn
constexpr uint8_t kEphshk = 0x10, kEpcondis = 0x08, kEpouten = 0x04, kEpinen = 0x02, kEpstall = 0x01;
// BDnSTAT
constexpr uint8_t kUown = 0x80, kDts = 0x40, kKen = 0x20, kIncdis = 0x10, kDtsen = 0x08, kBstall = 0x04;
constexpr uint8_t kUsbif = 0x20;  // PIR2
constexpr uint32_t kDescriptors = 0x400, kUsbRamEnd = 0x7FF;
constexpr std::size_t kQueueDepth = 4;
constexpr uint64_t kNextStatusCycles = 5;

// By UsbToken: name and packet identifier; by UsbHandshake: name.
constexpr const char* kTokenNames[] = {"SETUP", "OUT", "IN"};
constexpr uint8_t kTokenPids[] = {0x0D, 0x01, 0x09};
constexpr const char* kHandshakeNames[] = {"ACK", "NAK", "STALL", "no answer"};

uint8_t PidOf(UsbToken token) { return kTokenPids[static_cast<int>(token)]; }

}  // namespace

const char* UsbTokenName(UsbToken token) { return kTokenNames[static_cast<int>(token)]; }

const char* UsbHandshakeName(UsbHandshake handshake) { return kHandshakeNames[static_cast<int>(handshake)]; }

uint8_t UsbModule::Reg(uint32_t address) const { return sim_->Read(address); }
void UsbModule::SetReg(uint32_t address, uint8_t value) { sim_->Write(address, value); }

void UsbModule::Attached(Simulator& sim) {
  sim_ = &sim;
  uir_ = sim.RegisterAddress("UIR");
  uie_ = sim.RegisterAddress("UIE");
  ueir_ = sim.RegisterAddress("UEIR");
  ueie_ = sim.RegisterAddress("UEIE");
  ustat_ = sim.RegisterAddress("USTAT");
  ucon_ = sim.RegisterAddress("UCON");
  uaddr_ = sim.RegisterAddress("UADDR");
  ucfg_ = sim.RegisterAddress("UCFG");
  uep0_ = sim.RegisterAddress("UEP0");
  ufrml_ = sim.RegisterAddress("UFRML");
  ufrmh_ = sim.RegisterAddress("UFRMH");
  pir2_ = sim.RegisterAddress("PIR2");
  for (uint32_t a : {uir_, ueir_, ustat_, ucon_}) sim.ClaimRegister(a, *this);
  Reset(sim);
}

void UsbModule::Reset(Simulator&) {
  queue_.clear();
  shown_ = false;
  showAt_ = 0;
  pointers_ = 0;
  idle_ = false;
  lastStatus_ = 0;
  for (uint32_t a : {uir_, uie_, ueir_, ueie_, ustat_, ucon_, uaddr_, ucfg_, ufrml_, ufrmh_}) SetReg(a, 0);
  for (uint32_t ep = 0; ep < 16; ++ep) SetReg(uep0_ + ep, 0);
  Refresh();
}

void UsbModule::Step(Simulator& sim) {
  if (!shown_ && !queue_.empty() && sim.Cycles() >= showAt_) shown_ = true;
  Refresh();
}

void UsbModule::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  const auto is = [&](uint32_t address) { return static_cast<int64_t>(cell) == sim.CellOf(address); };
  if (is(uir_)) {
    if (shown_ && !(value & kTrnif)) {
      queue_.pop_front();
      shown_ = false;
      showAt_ = sim.Cycles() + kNextStatusCycles;
    }
    SetReg(uir_, value & uirBefore_);
  } else if (is(ueir_)) {
    SetReg(ueir_, value & ueirBefore_);
  } else if (is(ucon_)) {
    if (value & kPpbrst) pointers_ = 0;
    SetReg(ucon_, value & static_cast<uint8_t>(~kSe0) & 0x7E);
  }
  Refresh();  // puts USTAT back too
}

void UsbModule::Refresh() {
  uint8_t uir = Reg(uir_) & static_cast<uint8_t>(~(kTrnif | kUerrif)) & 0x7F;
  if (shown_) {
    uir |= kTrnif;
    const Status& s = queue_.front();
    lastStatus_ = static_cast<uint8_t>((s.endpoint << 3) | (s.in ? 0x04 : 0) | (s.pingPong << 1));
  }
  SetReg(ustat_, lastStatus_);
  if (Reg(ueir_) & Reg(ueie_)) uir |= kUerrif;
  SetReg(uir_, uir);
  if (uir & Reg(uie_)) SetReg(pir2_, Reg(pir2_) | kUsbif);
  uirBefore_ = uir;
  ueirBefore_ = Reg(ueir_);
}

void UsbModule::SetFlags(uint8_t uirBits) {
  SetReg(uir_, Reg(uir_) | uirBits);
  Refresh();
}

bool UsbModule::Connected() const {
  return sim_ && (Reg(ucon_) & kUsben) && ((Reg(ucfg_) & kUpuen) || externalPullUp_);
}

bool UsbModule::FullSpeed() const { return sim_ && (Reg(ucfg_) & kFsen); }

void UsbModule::BusReset() {
  if (!Connected()) return;
  BusActivity();
  SetReg(uaddr_, 0);
  pointers_ = 0;
  SetFlags(kUrstif);
}

void UsbModule::StartOfFrame(uint16_t frame) {
  if (!Connected()) return;
  BusActivity();
  SetReg(ufrml_, static_cast<uint8_t>(frame));
  SetReg(ufrmh_, static_cast<uint8_t>((frame >> 8) & 0x07));
  SetFlags(kSofif);
}

void UsbModule::BusIdle() {
  if (!Connected()) return;
  idle_ = true;
  SetFlags(kIdleif);
}

void UsbModule::BusActivity() {
  if (!Connected() || !idle_) return;
  idle_ = false;
  SetFlags(kActvif);
}

void UsbModule::BusError(uint8_t ueirBits) {
  if (!Connected()) return;
  SetReg(ueir_, Reg(ueir_) | (ueirBits & 0x9F));
  Refresh();
}

bool UsbModule::PingPongs(int endpoint, bool in) const {
  switch (Reg(ucfg_) & kPpbMask) {
    case 0: return false;
    case 1: return endpoint == 0 && !in;
    case 2: return true;
    default: return endpoint != 0;
  }
}

int UsbModule::PingPong(int endpoint, bool in) const {
  if (!PingPongs(endpoint, in) || (Reg(ucon_) & kPpbrst)) return 0;
  return static_cast<int>((pointers_ >> (endpoint * 2 + (in ? 1 : 0))) & 1);
}

uint32_t UsbModule::DescriptorAddress(int endpoint, bool in) const {
  const int dir = in ? 1 : 0;
  const int ppbi = PingPong(endpoint, in);
  int index = 0;
  switch (Reg(ucfg_) & kPpbMask) {
    case 0: index = endpoint * 2 + dir; break;
    case 1: index = endpoint == 0 ? (in ? 2 : ppbi) : endpoint * 2 + dir + 1; break;
    case 2: index = endpoint * 4 + dir * 2 + ppbi; break;
    default: index = endpoint == 0 ? dir : (endpoint - 1) * 4 + 2 + dir * 2 + ppbi; break;
  }
  return kDescriptors + 4u * static_cast<uint32_t>(index);
}

std::string UsbModule::Silent(UsbToken token, int address, int endpoint) const {
  if (!Connected()) return "the device is not connected (USBEN or the pull-up is off)";
  if (Reg(ucon_) & kSuspnd) return "the module is suspended (SUSPND)";
  if (address != (Reg(uaddr_) & 0x7F))
    return "address " + std::to_string(address) + " is not the device's (UADDR " +
           std::to_string(Reg(uaddr_) & 0x7F) + ")";
  if (endpoint < 0 || endpoint > 15) return "there is no endpoint " + std::to_string(endpoint);
  const uint8_t uep = Reg(uep0_ + static_cast<uint32_t>(endpoint));
  const auto name = [&] { return "UEP" + std::to_string(endpoint); };
  if (token == UsbToken::kIn) {
    if (!(uep & kEpinen)) return name() + " has EPINEN clear";
  } else if (!(uep & kEpouten)) {
    return name() + " has EPOUTEN clear";
  } else if (token == UsbToken::kSetup && (uep & kEpinen) && (uep & kEpcondis)) {
    return name() + " takes no SETUP (EPCONDIS)";
  }
  return {};
}

std::string UsbModule::Refused(UsbToken token, int endpoint, uint32_t bd, UsbHandshake& handshake) {
  const bool setup = token == UsbToken::kSetup;
  const uint32_t uep = uep0_ + static_cast<uint32_t>(endpoint);
  const auto stall = [&](std::string why) {
    SetFlags(kStallif);
    handshake = UsbHandshake::kStall;
    return why;
  };
  // A SETUP cannot be refused on the bus: when it cannot be taken the device stays silent.
  handshake = setup ? UsbHandshake::kNone : UsbHandshake::kNak;
  if (!setup && (Reg(uep) & kEpstall)) return stall("UEP" + std::to_string(endpoint) + " has EPSTALL set");
  if (queue_.size() >= kQueueDepth) return "the USTAT queue is full";
  if (!setup && (Reg(ucon_) & kPktdis)) return "PKTDIS is set";
  const uint8_t stat = Reg(bd);
  if (!(stat & kUown)) return "the firmware owns the descriptor at " + HexText(bd);
  if (!setup && (stat & kBstall)) {
    SetReg(uep, Reg(uep) | kEpstall);
    return stall("the descriptor at " + HexText(bd) + " has BSTALL set");
  }
  handshake = UsbHandshake::kAck;
  return {};
}

uint32_t UsbModule::BufferAddress(uint32_t bd, uint16_t count) const {
  const uint32_t at = static_cast<uint32_t>(Reg(bd + 2) | (Reg(bd + 3) << 8));
  const uint32_t last = at + (count ? count - 1u : 0u);
  if (at < kDescriptors || last > kUsbRamEnd)
    throw SimError("USB buffer " + HexText(at) + " of the descriptor at " + HexText(bd) +
                   " lies outside the USB RAM 0x0400..0x07FF");
  return at;
}

void UsbModule::Complete(int endpoint, bool in, UsbToken token, uint32_t bd, uint16_t count) {
  const uint8_t stat = Reg(bd);
  if (!(stat & kKen)) {
    SetReg(bd, static_cast<uint8_t>((stat & kDts) | (PidOf(token) << 2) | ((count >> 8) & 0x03)));
    SetReg(bd + 1, static_cast<uint8_t>(count));
  }
  queue_.push_back({endpoint, in, PingPong(endpoint, in)});
  if (PingPongs(endpoint, in) && !(Reg(ucon_) & kPpbrst)) pointers_ ^= 1u << (endpoint * 2 + (in ? 1 : 0));
  if (queue_.size() == 1 && sim_->Cycles() >= showAt_) shown_ = true;
  Refresh();
}

UsbModule::Answer UsbModule::Transaction(UsbToken token, int address, int endpoint, int toggle,
                                         const std::vector<uint8_t>& data) {
  Answer a;
  a.why = Silent(token, address, endpoint);
  if (!a.why.empty()) return a;
  BusActivity();
  const bool in = token == UsbToken::kIn;
  const uint32_t uep = uep0_ + static_cast<uint32_t>(endpoint);
  const uint32_t bd = DescriptorAddress(endpoint, in);
  a.descriptor = bd;
  a.why = Refused(token, endpoint, bd, a.handshake);
  const uint8_t stat = Reg(bd);
  const int dts = (stat & kDts) ? 1 : 0;
  const uint16_t count = static_cast<uint16_t>(((stat & 0x03) << 8) | Reg(bd + 1));
  a.completed = a.handshake == UsbHandshake::kAck;
  if (a.completed) {
    if (in) {
      const uint32_t at = BufferAddress(bd, count);
      for (uint16_t i = 0; i < count; ++i) a.data.push_back(Reg((stat & kIncdis) ? at : at + i));
      a.toggle = dts;
      Complete(endpoint, true, token, bd, count);
    } else if (token == UsbToken::kOut && (stat & kDtsen) && toggle != dts) {
      a.dropped = true;
      a.why = "DATA" + std::to_string(toggle) + " dropped: the descriptor at " + HexText(bd) + " expects DATA" +
              std::to_string(dts);
    } else {
      const uint16_t n = static_cast<uint16_t>(std::min<std::size_t>(data.size(), count));
      const uint32_t at = BufferAddress(bd, n);
      for (uint16_t i = 0; i < n; ++i) SetReg((stat & kIncdis) ? at : at + i, data[i]);
      if (token == UsbToken::kSetup) {
        SetReg(ucon_, Reg(ucon_) | kPktdis);
        SetReg(uep, Reg(uep) & static_cast<uint8_t>(~kEpstall));
      }
      Complete(endpoint, false, token, bd, n);
      if (data.size() > count) {
        a.overrun = true;
        a.why = std::to_string(data.size()) + " bytes into a buffer of " + std::to_string(count) +
                ": those beyond it were lost";
      }
    }
  }
  if (!(Reg(uep) & kEphshk)) a.handshake = UsbHandshake::kNone;
  return a;
}

}  // namespace qorsim
