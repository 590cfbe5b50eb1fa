#pragma once
// Asynchronous serial frames on one pin, at a bit time in instruction cycles:
// a start bit (low), eight data bits least significant first, a stop bit
// (high); the line idles high. A decoder for a pin's traced levels, as a
// receiver samples them, and the levels that drive a pin with frames.
#include <cstdint>
#include <utility>
#include <vector>

namespace qorsim {

using PinLevels = std::vector<std::pair<uint64_t, bool>>;  // (cycle, level), as PinModel::History

// The level at `cycle`: the last change at or before it; low before the first.
bool LevelAt(const PinLevels& levels, uint64_t cycle);

struct SerialFrame {
  uint64_t start = 0;     // the start bit's falling edge
  uint8_t byte = 0;
  bool startBit = false;  // low at the middle of the start bit
  bool stopBit = false;   // high at the middle of the stop bit
};

// Every frame of the levels: from each falling edge while the line idles, the
// ten bits sampled at the middle of their bit times. Before the first change
// the line is low (a pin after reset).
std::vector<SerialFrame> DecodeSerialFrames(const PinLevels& levels, double cyclesPerBit);

// The levels of `bytes` sent back to back from cycle `start` (high before it),
// for a PinWaveform.
PinLevels SerialFrameLevels(const std::vector<uint8_t>& bytes, uint64_t start, double cyclesPerBit);

}  // namespace qorsim
