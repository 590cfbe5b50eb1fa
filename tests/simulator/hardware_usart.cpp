#include "hardware_usart.h"

#include <string>

#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t kTxif = 0x10, kRcif = 0x20;  // PIR1
constexpr uint8_t kTrmt = 0x02, kBrgh = 0x04, kTxen = 0x20;  // TXSTA
constexpr uint64_t kFrameBits = 10;

// The plain name, else the first USART's ("TXREG1").
uint32_t UsartAddress(const Simulator& sim, const std::string& name) {
  const auto& names = sim.Registers();
  if (names.count(name)) return names.at(name);
  if (names.count(name + "1")) return names.at(name + "1");
  throw SimError("no USART register " + name + " on " + sim.Device().name);
}

bool SameCell(const Simulator& sim, uint32_t cell, uint32_t address) {
  return static_cast<int64_t>(cell) == sim.CellOf(address);
}

}  // namespace

void HardwareUsart::Attached(Simulator& sim) {
  txreg_ = UsartAddress(sim, "TXREG");
  rcreg_ = UsartAddress(sim, "RCREG");
  txsta_ = UsartAddress(sim, "TXSTA");
  spbrg_ = UsartAddress(sim, "SPBRG");
  rcsta_ = UsartAddress(sim, "RCSTA");
  pir1_ = sim.RegisterAddress("PIR1");
  sim.ClaimRegister(txreg_, *this);
  sim.ClaimRegister(rcreg_, *this);
  Reset(sim);
}

void HardwareUsart::Reset(Simulator& sim) {
  holding_ = false;
  shifting_ = false;
  arriving_.clear();
  receiver_.Clear();
  writes_.clear();
  sent_.clear();
  ShowFlags(sim);
}

uint64_t HardwareUsart::BitCycles(const Simulator& sim) const {
  const uint64_t divider = (sim.Read(txsta_) & kBrgh) ? 16 : 64;
  return (sim.Read(spbrg_) + 1u) * divider / 4;  // instruction cycles of four clocks
}

void HardwareUsart::ShowFlags(Simulator& sim) const {
  uint8_t pir1 = sim.Read(pir1_) & static_cast<uint8_t>(~(kTxif | kRcif));
  if (!holding_) pir1 |= kTxif;
  if (receiver_.Waiting()) pir1 |= kRcif;
  sim.Write(pir1_, pir1);
  const uint8_t rcsta = sim.Read(rcsta_) & static_cast<uint8_t>(~UsartReceiver::kOerr);
  sim.Write(rcsta_, receiver_.Overrun() ? static_cast<uint8_t>(rcsta | UsartReceiver::kOerr) : rcsta);
  const uint8_t txsta = sim.Read(txsta_) & static_cast<uint8_t>(~kTrmt);
  sim.Write(txsta_, shifting_ ? txsta : static_cast<uint8_t>(txsta | kTrmt));
}

void HardwareUsart::Step(Simulator& sim) {
  if (shifting_ && sim.Cycles() >= shiftEnds_) shifting_ = false;
  if (holding_ && !shifting_ && (sim.Read(txsta_) & kTxen)) {
    holding_ = false;
    shifting_ = true;
    shiftEnds_ = sim.Cycles() + kFrameBits * BitCycles(sim);
    sent_.push_back(holdingByte_);
  }
  receiver_.Control(sim.Read(rcsta_));
  for (; !arriving_.empty(); arriving_.pop_front()) receiver_.Arrive(arriving_.front(), sim.Read(rcsta_));
  ShowFlags(sim);
}

uint8_t HardwareUsart::RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) {
  uint8_t byte = 0;
  if (!SameCell(sim, cell, rcreg_) || !receiver_.Take(byte)) return stored;
  sim.Write(rcreg_, byte);  // read again, RCREG gives the last byte
  ShowFlags(sim);
  return byte;
}

void HardwareUsart::RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) {
  if (!SameCell(sim, cell, txreg_)) return;
  writes_.push_back({sim.Cycles(), value, !holding_, !shifting_});
  holding_ = true;
  holdingByte_ = value;
  ShowFlags(sim);
}

void HardwareUsart::Receive(uint8_t byte) { arriving_.push_back(byte); }

}  // namespace qorsim
