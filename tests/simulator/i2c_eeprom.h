#pragma once
// A serial EEPROM on I2C (the 24 series). The control byte after a START is
// the device code 1010, three select bits and the read/write bit; of the
// select bits the upper (3 - blockBits) must match the chip's address pins
// and the lower blockBits give the high bits of the word address. A write
// takes one or two address bytes (high first), then data bytes into the page
// buffer (wrapping inside the page), written at the STOP after at least one
// whole byte; the write then takes writeCycles instruction cycles, during
// which the chip acknowledges nothing (acknowledge polling). A read sends
// bytes from the address counter (after the address of a write, restarted:
// a random read) and goes on while the master acknowledges (sequential read,
// wrapping at the end of the array). The chip acknowledges on the ninth
// clock by pulling SDA low, and lets go at that clock's falling edge.
#include <cstdint>
#include <vector>

#include "i2c_bus.h"

namespace qorsim {

struct I2cEepromShape {
  uint32_t size = 2048;
  uint32_t page = 16;
  int addressBytes = 1;
  int blockBits = 3;
  uint8_t chipSelect = 0;  // A2..A0
};

class I2cEeprom : public I2cDevice {
 public:
  I2cEeprom(const I2cEepromShape& shape, uint64_t writeCycles)
      : shape_(shape), writeCycles_(writeCycles), memory_(shape.size, 0xFF) {}

  void LinesChanged(Simulator& sim, I2cBus& bus, bool scl, bool sda) override;

  uint8_t At(uint32_t address) const { return memory_[address % shape_.size]; }
  void Set(uint32_t address, uint8_t value) { memory_[address % shape_.size] = value; }
  // Control bytes for this chip that it did not acknowledge (busy writing).
  int Unanswered() const { return unanswered_; }
  int Writes() const { return writes_; }

 private:
  enum class Phase { Idle, Control, Address, WriteData, ReadOut };
  void Byte(Simulator& sim, uint8_t byte);
  void Answer(Simulator& sim, I2cBus& bus, bool low);
  void Stop(Simulator& sim);

  I2cEepromShape shape_;
  uint64_t writeCycles_;
  std::vector<uint8_t> memory_;
  bool scl_ = true, sda_ = true;
  Phase phase_ = Phase::Idle;
  int clocks_ = 0;  // rising clock edges of the byte in progress, 9 with the acknowledge
  uint8_t in_ = 0;
  uint8_t out_ = 0;
  bool acknowledge_ = false;  // pull SDA low at the ninth clock
  bool sending_ = false;  // the chip drives the data bits of the byte in progress
  bool masterAcked_ = false;
  int addressLeft_ = 0;
  uint32_t address_ = 0;
  uint32_t block_ = 0;
  std::vector<std::pair<uint32_t, uint8_t>> pending_;
  uint64_t busyUntil_ = 0;
  int unanswered_ = 0;
  int writes_ = 0;
};

}  // namespace qorsim
