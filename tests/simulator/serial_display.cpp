/*
 * Models the display chip from pin changes alone: each clock edge updates the shortest phase
 * widths, and a rising one with enable low passes the data level to Shift, which finds the start
 * bit and assembles frames. Attached must resolve the pins before changes can be matched.
 */
#include "serial_display.h"

#include <algorithm>

#include "pins.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr std::size_t kFrameBits = 35;  // after the start bit
constexpr std::size_t kDigitBits = 32;

// Zero stands for no width yet, so the first one replaces it.
void KeepShortest(uint64_t& shortest, uint64_t width) { shortest = shortest == 0 ? width : std::min(shortest, width); }

}  // namespace

void SerialDisplay::Attached(Simulator& sim) {
  enable_ = sim.Pins().Find(enableName_);
  data_ = sim.Pins().Find(dataName_);
  clock_ = sim.Pins().Find(clockName_);
}

void SerialDisplay::Reset(Simulator&) {
  bits_.clear();
  frames_.clear();
  open_.clear();
  inFrame_ = false;
  seenEdge_ = false;
  shortestHigh_ = shortestLow_ = 0;
}

void SerialDisplay::PinChanged(Simulator& sim, PinId pin, bool level) {
  if (!(pin == clock_)) return;
  const uint64_t now = sim.Cycles();
  // A rising edge ends a low phase. Widths count even while enable is high.
  if (seenEdge_) KeepShortest(level ? shortestLow_ : shortestHigh_, now - lastEdge_);
  seenEdge_ = true;
  lastEdge_ = now;
  if (level && !sim.Pins().Level(enable_)) Shift(sim.Pins().Level(data_));
}

void SerialDisplay::Shift(bool bit) {
  bits_.push_back(bit);
  if (!inFrame_) {
    inFrame_ = bit;
    return;
  }
  open_.push_back(bit);
  if (open_.size() < kFrameBits) return;
  DisplayFrame frame;
  // Bit 9 of the frame lands in digits[1] as 0x40.
  for (std::size_t i = 0; i < kDigitBits; ++i)
    if (open_[i]) frame.digits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  for (std::size_t i = kDigitBits; i < kFrameBits; ++i)
    frame.closing = static_cast<uint8_t>(frame.closing << 1 | (open_[i] ? 1 : 0));
  frames_.push_back(frame);
  open_.clear();
  inFrame_ = false;
}

}  // namespace qorsim
