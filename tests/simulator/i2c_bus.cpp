#include "i2c_bus.h"

#include <cstdio>

#include "pins.h"
#include "simulator.h"

namespace qorsim {

int I2cBus::AddDriver() {
  pulls_.push_back({false, false});
  return static_cast<int>(pulls_.size()) - 1;
}

void I2cBus::AddDevice(I2cDevice& device) {
  devices_.push_back(&device);
  deviceDrivers_.push_back(AddDriver());
}

int I2cBus::DriverOf(const I2cDevice& device) const {
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i] == &device) return deviceDrivers_[i];
  return -1;
}

void I2cBus::Pull(Simulator& sim, int driver, I2cLine line, bool low) {
  bool& pull = pulls_.at(static_cast<std::size_t>(driver))[Index(line)];
  if (pull == low) return;
  pull = low;
  Settle(sim);
}

void I2cBus::Attached(Simulator& sim) {
  for (int i = 0; i < 2; ++i) pins_[i] = sim.Pins().Find(pinNames_[i]);
  Reset(sim);
}

void I2cBus::Reset(Simulator& sim) {
  input_ = {-1, -1};
  inFrame_ = false;
  bits_ = 0;
  frames_.clear();
  pinDroveHigh_ = false;
  timing_ = {};
  holding_ = false;
  sdaChangedLow_ = false;
  stopped_ = false;
  Settle(sim);
}

void I2cBus::PinChanged(Simulator& sim, PinId pin, bool) {
  if (pin == pins_[0] || pin == pins_[1]) Settle(sim);
}

// Changes one at a time, each seen by the decoder and the chips, until the
// lines hold still; a chip that answers a change starts another round.
void I2cBus::Settle(Simulator& sim) {
  if (settling_) {
    again_ = true;
    return;
  }
  settling_ = true;
  do {
    again_ = false;
    for (int line = 0; line < 2; ++line)
      if (SettleOne(sim, line)) again_ = true;
  } while (again_);
  settling_ = false;
}

bool I2cBus::SettleOne(Simulator& sim, int line) {
  bool others = true;
  for (const auto& p : pulls_)
    if (p[line]) others = false;
  PinModel& pins = sim.Pins();
  if (input_[line] != static_cast<int>(others)) {
    input_[line] = others;
    pins.SetInput(pins_[line], others);
  }
  bool level = others;
  if (pins.IsOutput(pins_[line])) {
    const bool latch = pins.Level(pins_[line]);
    if (latch) pinDroveHigh_ = true;
    level = level && latch;
  }
  if (level == level_[line]) return false;
  level_[line] = level;
  Observe(sim, line);
  for (I2cDevice* d : devices_) d->LinesChanged(sim, *this, level_[0], level_[1]);
  return true;
}

void I2cBus::Observe(Simulator& sim, int line) {
  const bool scl = level_[0], sda = level_[1];
  const uint64_t now = sim.Cycles();
  auto shortest = [](uint64_t& value, uint64_t span) { value = std::min(value, span); };
  if (line == 1) {
    if (!scl) {
      sdaChanged_ = now;
      sdaChangedLow_ = true;
      return;
    }
    if (!sda) {  // START, or a repeated one inside a frame
      if (inFrame_) shortest(timing_.startSetup, now - clockRose_);
      if (!inFrame_ && stopped_) shortest(timing_.busFree, now - stopAt_);
      frame_ = inFrame_ ? frame_ + " Sr" : "S";
      inFrame_ = true;
      holding_ = true;
      startAt_ = now;
      bits_ = 0;
      byte_ = 0;
    } else if (inFrame_) {  // STOP
      shortest(timing_.stopSetup, now - clockRose_);
      // The clock pulse the STOP ends in is no bit.
      if (bits_ > 1 && bits_ <= 8) frame_ += " (" + std::to_string(bits_ - 1) + " bits)";
      frames_.push_back(frame_ + " P");
      inFrame_ = false;
      holding_ = false;
      stopped_ = true;
      stopAt_ = now;
    }
    return;
  }
  if (!inFrame_) return;
  if (!scl) {
    if (holding_) {
      shortest(timing_.startHold, now - startAt_);
      holding_ = false;
    } else {
      shortest(timing_.clockHigh, now - clockRose_);
    }
    clockFell_ = now;
    sdaChangedLow_ = false;
    return;
  }
  clockRose_ = now;
  shortest(timing_.clockLow, now - clockFell_);
  if (sdaChangedLow_) shortest(timing_.dataSetup, now - sdaChanged_);
  sdaChangedLow_ = false;
  if (bits_ == 8) {
    frame_ += sda ? "-" : "+";
    bits_ = 0;
    byte_ = 0;
    return;
  }
  byte_ = static_cast<uint8_t>((byte_ << 1) | (sda ? 1 : 0));
  if (++bits_ == 8) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte_);
    frame_ += hex;
  }
}

}  // namespace qorsim
