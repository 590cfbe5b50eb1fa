/*
 * Converts between bytes and timed pin levels: SerialFrameLevels writes frames, and
 * DecodeSerialFrames finds falling edges and samples each bit through LevelAt. Both round offsets
 * from a fixed start, so a fractional bit time does not drift.
 */
#include "serial_line.h"

#include <cmath>

namespace qorsim {
namespace {

constexpr int kFrameBits = 10;

uint64_t Offset(double cyclesPerBit, double bits) {
  return static_cast<uint64_t>(std::llround(cyclesPerBit * bits));
}

}  // namespace

bool LevelAt(const PinLevels& levels, uint64_t cycle) {
  bool level = false;
  for (const auto& [at, value] : levels) {
    // Stopping here relies on entries in cycle order.
    if (at > cycle) break;
    level = value;
  }
  return level;
}

std::vector<SerialFrame> DecodeSerialFrames(const PinLevels& levels, double cyclesPerBit) {
  std::vector<SerialFrame> frames;
  bool previous = false;
  uint64_t busyUntil = 0;  // the receiver looks for a start bit again from here
  for (const auto& [at, level] : levels) {
    const bool falling = previous && !level;
    previous = level;
    if (!falling || (at < busyUntil)) continue;
    SerialFrame f;
    f.start = at;
    f.startBit = !LevelAt(levels, at + Offset(cyclesPerBit, 0.5));
    // With 104 cycles per bit, data bit 0 is sampled 156 cycles after the edge.
    for (int bit = 0; bit < 8; ++bit)
      if (LevelAt(levels, at + Offset(cyclesPerBit, bit + 1.5))) f.byte |= static_cast<uint8_t>(1u << bit);
    f.stopBit = LevelAt(levels, at + Offset(cyclesPerBit, kFrameBits - 0.5));
    frames.push_back(f);
    // Ending at the middle of the stop bit leaves half a bit of room for the next start edge to
    // come early.
    busyUntil = at + Offset(cyclesPerBit, kFrameBits - 0.5);
  }
  return frames;
}

PinLevels SerialFrameLevels(const std::vector<uint8_t>& bytes, uint64_t start, double cyclesPerBit) {
  PinLevels levels = {{0, true}};
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const double frameStart = static_cast<double>(n) * kFrameBits;
    auto at = [&](int bit) { return start + Offset(cyclesPerBit, frameStart + bit); };
    levels.emplace_back(at(0), false);
    // Equal neighbouring bits repeat a level, which the decoder doesn't take for an edge.
    for (int bit = 0; bit < 8; ++bit) levels.emplace_back(at(bit + 1), ((bytes[n] >> bit) & 1) != 0);
    levels.emplace_back(at(9), true);
  }
  return levels;
}

}  // namespace qorsim
