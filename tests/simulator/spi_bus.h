#pragma once
// The SPI bus between the MSSP model and the chips on it. A master drives the
// clock and its data line; each chip watches its own chip-select pin and
// answers on the master's input line while it drives it.
#include <cstdint>
#include <optional>

namespace qorsim {

class Simulator;

class SpiTarget {
 public:
  virtual ~SpiTarget() = default;
  // The clock line went to `level`; `mosi` is the master's data line then.
  virtual void Clock(Simulator& sim, bool level, bool mosi) = 0;
  // The chip's data line to the master; nullopt while it does not drive it.
  virtual std::optional<bool> Miso() const = 0;
};

// The shift register of a chip on the bus. It samples its input on one clock
// edge and shifts its output on the other; the first output bit shows when
// the chip is selected. Modes 0 and 3 sample on the rising edge, 1 and 2 on
// the falling one.
class SpiShifter {
 public:
  explicit SpiShifter(int spiMode) : sampleOnRising_(spiMode == 0 || spiMode == 3) {}

  void Select(uint8_t firstOut);
  void Deselect() { selected_ = false; }
  bool Selected() const { return selected_; }
  // The byte shifted out after the one in progress.
  void Load(uint8_t next) { out_ = next; }
  // A byte completed by this edge, when one did.
  std::optional<uint8_t> Clock(bool level, bool mosi);
  bool Out() const { return outLevel_; }
  // Bits of the byte in progress, 0 at a byte boundary.
  int BitsIn() const { return bits_; }

 private:
  bool sampleOnRising_;
  bool selected_ = false;
  bool level_ = false;
  uint8_t in_ = 0;
  uint8_t out_ = 0xFF;
  int bits_ = 0;
  bool outLevel_ = true;
};

}  // namespace qorsim
