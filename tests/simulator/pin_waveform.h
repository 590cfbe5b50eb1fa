#pragma once
// Drives an input pin from a list of (cycle, level): each level holds from
// the first instruction that begins at or after its cycle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "peripheral.h"

namespace qorsim {

class PinWaveform : public Peripheral {
 public:
  PinWaveform(std::string pin, std::vector<std::pair<uint64_t, bool>> steps)
      : name_(std::move(pin)), steps_(std::move(steps)) {}

  void Attached(Simulator& sim) override;
  void Reset(Simulator&) override { next_ = 0; }
  void Step(Simulator& sim) override;

 private:
  std::string name_;
  std::vector<std::pair<uint64_t, bool>> steps_;
  PinId pin_;
  std::size_t next_ = 0;
};

}  // namespace qorsim
