#pragma once
// An I2C bus: two open-drain lines with pull-ups, wired to two port pins. A
// line is low while anything pulls it low: the pin itself while it is an
// output with a low latch (a high latch drives the line high, which the bus
// notes), the MSSP and the chips through Pull. Each pin's input level is
// what the others leave on its line, so the program reads the bus while the
// pin is an input. Chips see every change of either line. The bus also
// decodes what passes: each frame from START to STOP as text ("S A0+ 01+
// Sr A1+ 5A- P": bytes in hex, '+' acknowledged, '-' not) and the shortest
// times of the bus conditions (I2cTiming).
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

class I2cBus;

// The shortest time of each kind seen, in instruction cycles; the largest
// value while none was seen. Clock phases and data setup count inside frames.
struct I2cTiming {
  static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  uint64_t clockHigh = kNone;   // SCL rise to fall
  uint64_t clockLow = kNone;    // SCL fall to rise
  uint64_t dataSetup = kNone;   // an SDA change under the low clock to the SCL rise
  uint64_t startHold = kNone;   // START or repeated START to the SCL fall
  uint64_t startSetup = kNone;  // SCL rise to a repeated START
  uint64_t stopSetup = kNone;   // SCL rise to STOP
  uint64_t busFree = kNone;     // STOP to the next START
};

enum class I2cLine { Scl, Sda };

class I2cDevice {
 public:
  virtual ~I2cDevice() = default;
  // A line changed; `scl` and `sda` are both levels now.
  virtual void LinesChanged(Simulator& sim, I2cBus& bus, bool scl, bool sda) = 0;
};

class I2cBus : public Peripheral {
 public:
  I2cBus(std::string scl, std::string sda) : pinNames_{std::move(scl), std::move(sda)} {}

  // A handle for Pull, for each driver other than the pins.
  int AddDriver();
  // A chip on the bus; it gets a driver of its own (its DriverOf).
  void AddDevice(I2cDevice& device);
  int DriverOf(const I2cDevice& device) const;
  void Pull(Simulator& sim, int driver, I2cLine line, bool low);

  bool Level(I2cLine line) const { return level_[Index(line)]; }
  const std::vector<std::string>& Frames() const { return frames_; }
  const I2cTiming& Timing() const { return timing_; }
  // A pin drove its line high (an output with a high latch).
  bool PinDroveHigh() const { return pinDroveHigh_; }

  void Attached(Simulator& sim) override;
  void Reset(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

 private:
  static int Index(I2cLine line) { return line == I2cLine::Scl ? 0 : 1; }
  void Settle(Simulator& sim);
  bool SettleOne(Simulator& sim, int line);
  void Observe(Simulator& sim, int line);

  std::array<std::string, 2> pinNames_;
  std::array<PinId, 2> pins_;
  std::vector<std::array<bool, 2>> pulls_;  // per driver: pulls SCL, SDA low
  std::vector<I2cDevice*> devices_;
  std::vector<int> deviceDrivers_;
  std::array<bool, 2> level_{true, true};
  std::array<int, 2> input_{-1, -1};  // the input level last given to each pin
  bool settling_ = false;
  bool again_ = false;
  bool pinDroveHigh_ = false;

  // The decoder.
  bool inFrame_ = false;
  int bits_ = 0;  // 0..7 data bits, 8: waiting for the acknowledge
  uint8_t byte_ = 0;
  std::string frame_;
  std::vector<std::string> frames_;
  I2cTiming timing_;
  uint64_t clockRose_ = 0;
  uint64_t clockFell_ = 0;
  uint64_t sdaChanged_ = 0;
  bool sdaChangedLow_ = false;  // SDA changed since the clock fell
  bool holding_ = false;        // a START waits for its clock fall
  uint64_t startAt_ = 0;
  bool stopped_ = false;
  uint64_t stopAt_ = 0;
};

}  // namespace qorsim
