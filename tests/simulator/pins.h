#pragma once
// Port pins. Each pin has a direction (its TRIS bit), an output latch (the
// port register, or LATx on the 18-series) and an input level set from
// outside. A pin's level is the latch while it is an output and the input
// level while it is an input; the program reads the levels, so bsf/bcf on a
// port read-modify-write them as the hardware does. Every level change the
// program causes is traced with the cycle its instruction began.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "peripheral.h"
#include "sim_device.h"

namespace qorsim {

struct PinEvent {
  uint64_t cycle = 0;
  PinId pin;
  bool level = false;
  bool operator==(const PinEvent&) const = default;
};

class PinModel : public Peripheral {
 public:
  PinModel(Simulator& sim, const std::vector<PortSpec>& ports);

  // "RB0", "GP2" (case-blind); unknown or unimplemented pins throw SimError.
  PinId Find(const std::string& name) const;
  std::string Name(PinId pin) const;
  int PortIndex(const std::string& pinPrefix) const;  // -1: none
  int PortCount() const { return static_cast<int>(ports_.size()); }

  bool Level(PinId pin) const { return (ports_[pin.port].level >> pin.bit) & 1; }
  bool Level(const std::string& pin) const { return Level(Find(pin)); }
  bool IsOutput(PinId pin) const { return (OutputMask(pin.port) >> pin.bit) & 1; }
  uint8_t Levels(int port) const { return ports_[port].level; }
  uint8_t InputMask(int port) const { return ports_[port].wiring.pins & ~OutputMask(port); }

  // The level the outside world puts on a pin; it shows while the pin is an input.
  void SetInput(PinId pin, bool level);
  void SetInput(const std::string& pin, bool level) { SetInput(Find(pin), level); }

  const std::vector<PinEvent>& Trace() const { return trace_; }
  // One pin's (cycle, level) changes, in order.
  std::vector<std::pair<uint64_t, bool>> History(const std::string& pin) const;
  void ClearTrace() { trace_.clear(); }

  // The simulator's side: cells, reset, the 12-bit TRIS latches and test writes.
  void Install();
  void ResetState();
  void Settle();
  void DirectionsChanged();
  void Forced(uint32_t cell, uint8_t value);
  uint8_t RegisterRead(Simulator& sim, uint32_t cell, uint8_t stored) override;
  void RegisterWritten(Simulator& sim, uint32_t cell, uint8_t value) override;

 private:
  enum class Cause { kProgram, kDrive, kForce };
  struct Port {
    PortSpec wiring;
    int32_t portCell = -1, latchCell = -1, trisCell = -1;  // trisCell -1: a 12-bit TRIS latch
    uint8_t input = 0;
    uint8_t level = 0;
  };
  uint8_t OutputMask(int port) const;
  void Update(int port, Cause cause);

  Simulator& sim_;
  std::vector<Port> ports_;
  std::vector<PinEvent> trace_;
};

}  // namespace qorsim
