#pragma once
// A chip on the SPI bus that answers from a script: while selected (its
// chip-select pin low) it shifts in each byte and shifts out the next byte of
// its replies (0xFF once they run out), in its own SPI mode (0 to 3: clock
// idle low or high, sampling on the first or the second edge of a bit).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "peripheral.h"
#include "spi_bus.h"

namespace qorsim {

class SpiScriptedSlave : public Peripheral, public SpiTarget {
 public:
  SpiScriptedSlave(std::string chipSelect, int spiMode, std::vector<uint8_t> replies)
      : csName_(std::move(chipSelect)), shifter_(spiMode), replies_(replies.begin(), replies.end()) {}

  void Attached(Simulator& sim) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;
  void Clock(Simulator& sim, bool level, bool mosi) override;
  std::optional<bool> Miso() const override;

  // The bytes received, one list per selection.
  const std::vector<std::vector<uint8_t>>& Frames() const { return frames_; }

 private:
  uint8_t NextReply();

  std::string csName_;
  PinId cs_;
  SpiShifter shifter_;
  std::deque<uint8_t> replies_;
  std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace qorsim
