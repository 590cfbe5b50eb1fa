/*
 * Turns pin levels into interrupt flag bits in the simulator's registers. PinModel reports each
 * moved pin through LevelChanged and then calls Check once for the port, passes program reads to
 * PortRead, and uses Settle for levels that change without edges. Check also maintains
 * changeMismatch_, which tells the simulator whether Recheck is needed.
 */
#include "pin_interrupts.h"

#include "pins.h"
#include "simulator.h"

namespace qorsim {

PinInterrupts::PinInterrupts(Simulator& sim, std::vector<EdgeInterrupt> edges,
                             std::vector<ChangeInterrupt> changes)
    : sim_(sim) {
  for (EdgeInterrupt& e : edges) edges_.push_back(Edge{std::move(e), PinId{}, false});
  for (ChangeInterrupt& c : changes) changes_.push_back(Change{std::move(c), -1, 0, 0, false});
}

void PinInterrupts::Install(const PinModel* pins) {
  pins_ = pins;
  for (Edge& e : edges_)
    if (pins && !e.wiring.pin.empty()) e.pin = pins->Find(e.wiring.pin);
  for (Change& c : changes_) c.port = pins ? pins->PortIndex(c.wiring.pinPrefix) : -1;
}

void PinInterrupts::Flag(uint32_t address, uint8_t mask) {
  const int32_t c = sim_.Cell(address);
  if (c >= 0) sim_.Mem(c) |= mask;
}

void PinInterrupts::SeeEdge(Edge& e, bool high) {
  // An unchanged level is no edge, so driving the same level again cannot set the flag twice.
  if (high == e.level) return;
  e.level = high;
  const bool rising = (sim_.Read(e.wiring.edgeSelect) & e.wiring.edgeMask) != 0;
  if (high == rising) Flag(e.wiring.flag, e.wiring.flagMask);
}

void PinInterrupts::DriveEdge(bool high) {
  if (!edges_.empty()) SeeEdge(edges_[0], high);
}

void PinInterrupts::LevelChanged(PinId pin, bool high) {
  for (Edge& e : edges_)
    if (e.pin == pin) SeeEdge(e, high);
}

bool PinInterrupts::Flagged(const Change& c) const {
  return (sim_.Read(c.wiring.flag) & c.wiring.flagMask) != 0;
}

void PinInterrupts::Check(int port) {
  bool watching = false;
  for (Change& c : changes_) {
    if (c.port < 0) continue;
    if (c.port == port) {
      uint8_t pins = c.wiring.pins;
      if (c.wiring.select) pins |= sim_.Read(c.wiring.select);
      // With pins 0xF0, all inputs, and lastRead 0x00, levels 0x10 give differ 0x10 and set the
      // flag; a second pin rising gives 0x30, and the new bit 0x20 flags again.
      const uint8_t differ = (pins_->Levels(port) ^ c.lastRead) & pins & pins_->InputMask(port);
      const bool newly = (differ & ~c.differ) != 0;
      c.differ = differ;
      c.mismatch = differ != 0;
      if (newly) Flag(c.wiring.flag, c.wiring.flagMask);
    }
    if (!c.mismatch) continue;
    // A clear does not hold while the mismatch lasts.
    if (changeFlag_ == ChangeFlag::WhileMismatch || !Flagged(c)) Flag(c.wiring.flag, c.wiring.flagMask);
    watching = true;
  }
  // Other ports count through their stored mismatch, so checking a quiet port does not end the
  // rechecks another still needs.
  sim_.changeMismatch_ = watching;
}

void PinInterrupts::Recheck() {
  for (const Change& c : changes_)
    if (c.mismatch) Check(c.port);
}

void PinInterrupts::PortRead(int port, uint8_t levels) {
  for (Change& c : changes_)
    if (c.port == port) c.lastRead = levels;
  Check(port);
}

void PinInterrupts::Settle(int port, uint8_t levels) {
  for (Edge& e : edges_)
    if (e.pin.port == port) e.level = (levels >> e.pin.bit) & 1;
  for (Change& c : changes_)
    if (c.port == port) {
      // The baseline follows the levels, so the Check below flags nothing for this port but still
      // refreshes changeMismatch_.
      c.lastRead = levels;
      c.differ = 0;
      c.mismatch = false;
    }
  Check(port);
}

}  // namespace qorsim
