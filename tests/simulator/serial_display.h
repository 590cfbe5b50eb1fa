#pragma once
// A four-digit serial seven-segment display driver chip on three pins. While
// its data-enable pin is low, each rising edge of the clock shifts in the level
// of the data pin. A frame is a start bit of 1, then 35 bits: four digits of
// eight segment bits (bit 7 first) and three closing bits; the 36th pulse
// latches the digits.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"

namespace qorsim {

// The segment patterns of the digits 0 to F, bit 0 segment a.
inline constexpr std::array<uint8_t, 16> kSevenSegmentDigits = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                                                0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};

// The digit a pattern shows, 0 to 15; -1 for none.
inline int SevenSegmentDigit(uint8_t pattern) {
  for (std::size_t d = 0; d < kSevenSegmentDigits.size(); ++d)
    if (kSevenSegmentDigits[d] == pattern) return static_cast<int>(d);
  return -1;
}

struct DisplayFrame {
  std::array<uint8_t, 4> digits{};  // left to right
  uint8_t closing = 0;              // the three closing bits, the first one highest
};

class SerialDisplay : public Peripheral {
 public:
  // Pin names as the simulator knows them ("RB0").
  SerialDisplay(std::string enable, std::string data, std::string clock)
      : enableName_(std::move(enable)), dataName_(std::move(data)), clockName_(std::move(clock)) {}

  void Attached(Simulator& sim) override;
  void Reset(Simulator&) override;
  void PinChanged(Simulator& sim, PinId pin, bool level) override;

  // Rising clock edges while enabled, and the data levels they shifted in.
  int Pulses() const { return static_cast<int>(bits_.size()); }
  const std::vector<bool>& Bits() const { return bits_; }
  // Frames latched so far, in order; a pulse without a frame open and with the
  // data low is no start bit and is dropped.
  const std::vector<DisplayFrame>& Frames() const { return frames_; }
  // The shortest clock high and low times seen, in instruction cycles (0 while
  // none was seen).
  uint64_t ShortestHigh() const { return shortestHigh_; }
  uint64_t ShortestLow() const { return shortestLow_; }

 private:
  void Shift(bool bit);

  std::string enableName_, dataName_, clockName_;
  PinId enable_, data_, clock_;
  std::vector<bool> bits_;
  std::vector<DisplayFrame> frames_;
  std::vector<bool> open_;  // the frame being shifted in, after its start bit
  bool inFrame_ = false;
  uint64_t lastEdge_ = 0;
  bool seenEdge_ = false;
  uint64_t shortestHigh_ = 0, shortestLow_ = 0;
};

}  // namespace qorsim
