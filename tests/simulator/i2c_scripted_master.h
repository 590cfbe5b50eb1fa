#pragma once
// A bus master driven by a script: each transfer is a START, the address
// byte, then bytes written (each acknowledge recorded) or bytes read (each
// acknowledged but the last), and a STOP. Half a clock period is `half`
// instruction cycles; a slave that holds SCL low stretches the clock. A
// transfer whose address is not acknowledged stops at once.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "i2c_bus.h"
#include "peripheral.h"

namespace qorsim {

class I2cScriptedMaster : public Peripheral {
 public:
  I2cScriptedMaster(I2cBus& bus, uint64_t half) : bus_(bus), driver_(bus.AddDriver()), half_(half) {}

  // The address byte is `address` << 1 with the read bit; `after`: idle
  // cycles before the transfer begins.
  void Write(uint8_t address, std::vector<uint8_t> bytes, uint64_t after = 0);
  void Read(uint8_t address, int count, uint64_t after = 0);

  bool Done() const { return steps_.empty(); }
  const std::vector<uint8_t>& BytesRead() const { return read_; }

  void Step(Simulator& sim) override;

 private:
  // A step runs once it is due and returns false to be tried again next cycle.
  struct Stage {
    uint64_t delay;
    std::function<bool(Simulator&)> run;
  };
  void Pull(Simulator& sim, I2cLine line, bool low) { bus_.Pull(sim, driver_, line, low); }
  void Start(uint64_t after);
  void Stop();
  // One clock pulse with SDA released or low; `sample` sees SDA while SCL is high.
  void Bit(bool low, std::function<void(bool)> sample);
  void ByteOut(uint8_t byte, bool lastOnNack);

  I2cBus& bus_;
  int driver_;
  uint64_t half_;
  std::deque<Stage> steps_;
  uint64_t dueAt_ = 0;
  bool started_ = false;
  bool abort_ = false;
  uint8_t shift_ = 0;
  std::vector<uint8_t> read_;
};

}  // namespace qorsim
