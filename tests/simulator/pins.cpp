/*
 * Computes each port's pin levels from its latch, TRIS bits and outside input, and tells the
 * interrupts and attached models what moved. Program writes, outside drives and forced writes all
 * end in Update, whose Cause decides whether a change is traced, announced or applied silently.
 * Install must find the cells before levels are computed, because Update reads the latch through
 * them.
 */
#include "pins.h"

#include "pin_interrupts.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {

PinModel::PinModel(Simulator& sim, const std::vector<PortSpec>& ports) : sim_(sim) {
  for (const PortSpec& wiring : ports) ports_.push_back({wiring});
}

PinId PinModel::Find(const std::string& name) const {
  const std::string n = UpperName(name);
  for (int p = 0; p < PortCount(); ++p) {
    const std::string& prefix = ports_[p].wiring.pinPrefix;
    // The length check leaves room for a single digit, so "RB10" fails instead of matching RB1.
    if (n.size() == prefix.size() + 1 && n.compare(0, prefix.size(), prefix) == 0) {
      const int bit = n.back() - '0';
      if (bit >= 0 && bit < 8 && ((ports_[p].wiring.pins >> bit) & 1)) return {p, bit};
    }
  }
  throw SimError("no pin " + name);
}

std::string PinModel::Name(PinId pin) const {
  return ports_[pin.port].wiring.pinPrefix + std::to_string(pin.bit);
}

int PinModel::PortIndex(const std::string& pinPrefix) const {
  for (int p = 0; p < PortCount(); ++p)
    if (ports_[p].wiring.pinPrefix == pinPrefix) return p;
  return -1;
}

void PinModel::Install() {
  for (Port& p : ports_) {
    p.portCell = sim_.Cell(p.wiring.port);
    p.latchCell = sim_.Cell(p.wiring.latch);
    p.trisCell = p.wiring.tris < kRegW ? sim_.Cell(p.wiring.tris) : -1;
    if (p.portCell < 0 || p.latchCell < 0)
      throw SimError("port " + p.wiring.pinPrefix + " has no register cell");
    for (int32_t c : {p.portCell, p.latchCell, p.trisCell})
      if (c >= 0) sim_.hooks_[c] = this;
  }
}

void PinModel::ResetState() {
  trace_.clear();
  // Inputs drop low before Settle recomputes the levels; otherwise a pin would keep its old
  // outside level across a reset.
  for (Port& p : ports_) p.input = 0;
  Settle();
}

void PinModel::Settle() {
  for (int p = 0; p < PortCount(); ++p) Update(p, Cause::kForce);
}

uint8_t PinModel::OutputMask(int port) const {
  const Port& p = ports_[port];
  const uint8_t tris = p.trisCell >= 0 ? sim_.Mem(p.trisCell) : sim_.Read(p.wiring.tris);
  // A clear TRIS bit means output: 0xEF on an eight-pin port gives 0x10.
  return static_cast<uint8_t>(~tris & p.wiring.pins);
}

void PinModel::SetInput(PinId pin, bool level) {
  if (pin.port < 0 || pin.port >= PortCount()) throw SimError("no such pin");
  Port& p = ports_[pin.port];
  const uint8_t bit = static_cast<uint8_t>(1u << pin.bit);
  if (((p.input & bit) != 0) == level) return;
  p.input = static_cast<uint8_t>(level ? p.input | bit : p.input & ~bit);
  Update(pin.port, Cause::kDrive);
}

void PinModel::DirectionsChanged() {
  for (int p = 0; p < PortCount(); ++p) Update(p, Cause::kProgram);
}

void PinModel::Forced(uint32_t cell, uint8_t value) {
  for (int i = 0; i < PortCount(); ++i) {
    Port& p = ports_[i];
    const int32_t c = static_cast<int32_t>(cell);
    if (c != p.portCell && c != p.latchCell && c != p.trisCell) continue;
    if (c != p.trisCell) {
      // Latch and input take the same value, so the implemented pins read it back whatever their
      // directions are.
      sim_.Mem(p.portCell) = value;
      sim_.Mem(p.latchCell) = value;
      p.input = value;
    }
    Update(i, Cause::kForce);
  }
}

uint8_t PinModel::RegisterRead(Simulator&, uint32_t cell, uint8_t stored) {
  for (int i = 0; i < PortCount(); ++i) {
    const Port& p = ports_[i];
    if (static_cast<int32_t>(cell) != p.portCell) continue;
    // Passing on the same levels the program gets makes them the new baseline for the change
    // interrupt, which ends a mismatch.
    sim_.pinInterrupts_->PortRead(i, p.level);
    return p.level;
  }
  return stored;
}

void PinModel::RegisterWritten(Simulator&, uint32_t cell, uint8_t value) {
  for (int i = 0; i < PortCount(); ++i) {
    Port& p = ports_[i];
    const int32_t c = static_cast<int32_t>(cell);
    if (c != p.portCell && c != p.latchCell && c != p.trisCell) continue;
    if (c != p.trisCell) {  // the port register writes the latch; the raw port cell shows it too
      sim_.Mem(p.portCell) = value;
      sim_.Mem(p.latchCell) = value;
    }
    Update(i, Cause::kProgram);
  }
}

void PinModel::Update(int port, Cause cause) {
  Port& p = ports_[port];
  const uint8_t outputs = OutputMask(port);
  // Latch 0xA0, outputs 0xF0 and input 0x12 give 0xA2: bit 4 is an output, so its outside level
  // stays hidden.
  const uint8_t level =
      static_cast<uint8_t>(((sim_.Mem(p.latchCell) & outputs) | (p.input & ~outputs)) & p.wiring.pins);
  const uint8_t changed = level ^ p.level;
  // Stored before any callback, so a model that reads the pins from PinChanged finds the new
  // level.
  p.level = level;
  PinInterrupts& interrupts = *sim_.pinInterrupts_;
  if (cause == Cause::kForce) {
    interrupts.Settle(port, level);
    return;
  }
  for (int bit = 0; bit < 8; ++bit) {
    if (!((changed >> bit) & 1)) continue;
    const PinId pin{port, bit};
    const bool high = (level >> bit) & 1;
    if (cause == Cause::kProgram) trace_.push_back({sim_.Cycles(), pin, high});
    interrupts.LevelChanged(pin, high);
    sim_.NotifyPinChanged(pin, high);
  }
  // Runs even when no level moved, since a direction change alters which pins are inputs and can
  // start or end a mismatch.
  interrupts.Check(port);
}

std::vector<std::pair<uint64_t, bool>> PinModel::History(const std::string& pin) const {
  const PinId id = Find(pin);
  std::vector<std::pair<uint64_t, bool>> out;
  for (const PinEvent& e : trace_)
    if (e.pin == id) out.emplace_back(e.cycle, e.level);
  return out;
}

}  // namespace qorsim
