/*
 * Exchanges bytes with the most significant bit first: Select presents the first output bit, then
 * Clock samples input on one edge and shifts output on the other.
 */
#include "spi_bus.h"

namespace qorsim {

void SpiShifter::Select(uint8_t firstOut) {
  selected_ = true;
  bits_ = 0;
  in_ = 0;
  out_ = firstOut;
  outLevel_ = (out_ >> 7) & 1;
}

std::optional<uint8_t> SpiShifter::Clock(bool level, bool mosi) {
  if (level == level_) return std::nullopt;
  // Followed while deselected too, so the first edge after Select is recognised correctly.
  level_ = level;
  if (!selected_) return std::nullopt;
  if (level != sampleOnRising_) {
    outLevel_ = (out_ >> (7 - bits_)) & 1;
    return std::nullopt;
  }
  in_ = static_cast<uint8_t>((in_ << 1) | (mosi ? 1 : 0));
  if (++bits_ < 8) return std::nullopt;
  bits_ = 0;
  return in_;
}

}  // namespace qorsim
