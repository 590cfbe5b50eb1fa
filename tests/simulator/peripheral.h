#pragma once
// A model outside the core (LCD, 1-Wire device, serial EEPROM, display, USART,
// A/D converter ...). It attaches to a simulator with Simulator::Attach and
// sees the device through pins (Simulator::Pins) or through the registers it
// claims (Simulator::ClaimRegister). Every hook is optional. A model that
// goes detaches itself; a simulator that goes lets its models go.
#include <cstdint>

namespace qorsim {

class Simulator;

// A port pin: the index of its port in SimDevice::ports and the bit.
struct PinId {
  int port = -1;
  int bit = 0;
  bool operator==(const PinId&) const = default;
};

class Peripheral {
 public:
  Peripheral() = default;
  // A copy is attached nowhere.
  Peripheral(const Peripheral&) {}
  Peripheral& operator=(const Peripheral&) { return *this; }
  virtual ~Peripheral();

  // Once, from Attach: claim registers, look pins up.
  virtual void Attached(Simulator&) {}
  // From Simulator::Reset, after the core's reset.
  virtual void Reset(Simulator&) {}
  // Before every instruction, interrupt entry or idle cycle; sim.Cycles() is
  // the cycle it begins. An input level set here is what that instruction reads.
  virtual void Step(Simulator&) {}
  // A pin changed level: written by the program or driven from outside.
  virtual void PinChanged(Simulator&, PinId, bool /*level*/) {}
  // The program reads or writes a register this model claimed. `cell` is the
  // register's address (its first mirror); a write is stored in the cell first.
  virtual uint8_t RegisterRead(Simulator&, uint32_t /*cell*/, uint8_t stored) { return stored; }
  virtual void RegisterWritten(Simulator&, uint32_t /*cell*/, uint8_t /*value*/) {}

 private:
  friend class Simulator;
  Simulator* attachedTo_ = nullptr;
};

}  // namespace qorsim
