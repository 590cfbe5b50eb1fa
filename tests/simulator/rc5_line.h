#pragma once
// RC5 infrared frames: Manchester-coded bits of two half-bit times each, a 1
// as silence then a carrier burst, a 0 as a burst then silence. A frame is
// its start bits (each a 1), the toggle bit, then the address and the command,
// most significant bit first. The transmit pin carries the bursts as carrier
// pulses and idles low; a receiver sees the envelope: high while idle, low
// while a burst lasts.
#include <cstdint>
#include <vector>

#include "serial_line.h"

namespace qorsim {

struct Rc5Format {
  double halfBitCycles = 0;
  int startBits = 1;
  int addressBits = 5;
  int commandBits = 6;
  int Bits() const { return startBits + 1 + addressBits + commandBits; }
};

struct Rc5Burst {
  uint64_t start = 0;  // the first pulse's rise
  uint64_t end = 0;    // the last pulse's fall
  int pulses = 0;
};

// The carrier pulses of a transmit pin grouped into bursts: a pause longer
// than `gapCycles` ends a burst. Before the first change the pin is low.
std::vector<Rc5Burst> CarrierBursts(const PinLevels& carrier, uint64_t gapCycles);

// The receiver's envelope of those bursts: high, low from each burst's start
// to its end.
PinLevels Rc5Envelope(const std::vector<Rc5Burst>& bursts);

struct Rc5Frame {
  uint64_t start = 0;  // the first start bit's beginning
  bool startBits = true;  // every start bit a 1
  bool coded = true;      // every bit one half burst, one half silent
  bool toggle = false;
  uint8_t address = 0;
  uint8_t command = 0;
};

// Every frame of an envelope (levels from cycle 0, as Rc5Envelope gives
// them): from each fall while the line idles (the middle of the first start
// bit), each half bit sampled at its middle.
std::vector<Rc5Frame> DecodeRc5Frames(const PinLevels& envelope, const Rc5Format& format);

// The envelope of `frame` sent from cycle `start` (high before and after).
PinLevels Rc5FrameLevels(const Rc5Frame& frame, const Rc5Format& format, uint64_t start);

}  // namespace qorsim
