/*
 * Turns carrier pulses into bursts, bursts into a receiver's envelope, and an envelope into
 * frames; the driver goes the other way, from a frame to an envelope the decoder can read. The
 * functions keep no state between calls and expect their levels in cycle order. Times are computed
 * from the frame's start.
 */
#include "rc5_line.h"

#include <cmath>

namespace qorsim {
namespace {

// Rounds a whole offset once, so errors don't add up: four half bits of 889.7 give 3559, where
// four rounded ones would give 3560.
uint64_t Offset(double cycles) { return static_cast<uint64_t>(std::llround(cycles)); }

// The frame's bits in sending order.
std::vector<bool> FrameBits(const Rc5Frame& frame, const Rc5Format& f) {
  std::vector<bool> bits(static_cast<std::size_t>(f.startBits), true);
  bits.push_back(frame.toggle);
  for (int k = f.addressBits - 1; k >= 0; --k) bits.push_back(((frame.address >> k) & 1) != 0);
  for (int k = f.commandBits - 1; k >= 0; --k) bits.push_back(((frame.command >> k) & 1) != 0);
  return bits;
}

}  // namespace

std::vector<Rc5Burst> CarrierBursts(const PinLevels& carrier, uint64_t gapCycles) {
  std::vector<Rc5Burst> bursts;
  bool previous = false;
  for (const auto& [at, level] : carrier) {
    if (level == previous) continue;
    previous = level;
    if (level) {
      // The pause runs from the last fall to this rise; one of exactly gapCycles still continues
      // the burst.
      if (bursts.empty() || at - bursts.back().end > gapCycles) bursts.push_back({at, at, 0});
      bursts.back().pulses += 1;
    } else if (!bursts.empty()) {
      bursts.back().end = at;
    }
  }
  return bursts;
}

PinLevels Rc5Envelope(const std::vector<Rc5Burst>& bursts) {
  PinLevels levels = {{0, true}};
  for (const Rc5Burst& b : bursts) {
    levels.emplace_back(b.start, false);
    levels.emplace_back(b.end, true);
  }
  return levels;
}

std::vector<Rc5Frame> DecodeRc5Frames(const PinLevels& envelope, const Rc5Format& f) {
  std::vector<Rc5Frame> frames;
  const double h = f.halfBitCycles;
  bool previous = true;
  uint64_t busyUntil = 0;
  for (const auto& [at, level] : envelope) {
    const bool falling = previous && !level;
    previous = level;
    // Falls before busyUntil are edges inside the frame already decoded.
    if (!falling || at < busyUntil) continue;
    Rc5Frame frame;
    // A 1 is silent in its first half, so the fall comes one half bit after the frame's start.
    frame.start = at - Offset(h);
    std::vector<bool> bits;
    for (int i = 0; i < f.Bits(); ++i) {
      // With half bits of 10, bit 1 is sampled 25 and 35 cycles after the start.
      const bool firstBurst = !LevelAt(envelope, frame.start + Offset((2 * i + 0.5) * h));
      const bool secondBurst = !LevelAt(envelope, frame.start + Offset((2 * i + 1.5) * h));
      // Equal halves only clear the flag; the bit still takes its second half's value, so the
      // frame keeps its full length.
      if (firstBurst == secondBurst) frame.coded = false;
      bits.push_back(secondBurst);
    }
    for (int i = 0; i < f.startBits; ++i) frame.startBits = frame.startBits && bits[static_cast<std::size_t>(i)];
    std::size_t next = static_cast<std::size_t>(f.startBits);
    frame.toggle = bits[next++];
    for (int k = 0; k < f.addressBits; ++k) frame.address = static_cast<uint8_t>((frame.address << 1) | bits[next++]);
    for (int k = 0; k < f.commandBits; ++k) frame.command = static_cast<uint8_t>((frame.command << 1) | bits[next++]);
    frames.push_back(frame);
    busyUntil = frame.start + Offset(2 * f.Bits() * h);
  }
  return frames;
}

PinLevels Rc5FrameLevels(const Rc5Frame& frame, const Rc5Format& f, uint64_t start) {
  PinLevels levels = {{0, true}};
  bool current = true;
  const std::vector<bool> bits = FrameBits(frame, f);
  // The extra pass past the last bit brings the line back high after a final 1, which ends in a
  // burst.
  for (std::size_t i = 0; i <= bits.size(); ++i) {
    for (int half = 0; half < 2; ++half) {
      // The second half of a 1 and the first half of a 0 are bursts (low).
      const bool high = i == bits.size() || (half == 0) == bits[i];
      // Equal neighbouring halves merge: a 1 followed by a 0 gives one low stretch of two half
      // bits.
      if (high == current) continue;
      current = high;
      levels.emplace_back(start + Offset((2.0 * static_cast<double>(i) + half) * f.halfBitCycles), high);
    }
  }
  return levels;
}

}  // namespace qorsim
