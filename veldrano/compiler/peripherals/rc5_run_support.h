#pragma once
// An RC5 envelope played back into a program's receiver.
#include <cstdint>

#include "serial_line.h"

namespace veldrano::compiler::testing {

// `envelope` (levels from cycle 0 on) shifted so that its first fall comes
// `idleHalfBits` half bits (1.75 bit times unless told) after `called`, when
// the receiver was called: the line idles high through the receiver's idle
// check first.
inline qorsim::PinLevels EnvelopeForReceiver(const qorsim::PinLevels& envelope, uint64_t called,
                                             double halfBitCycles, double idleHalfBits = 3.5) {
  uint64_t firstFall = 0;
  for (const auto& [at, level] : envelope)
    if (!level) {
      firstFall = at;
      break;
    }
  const uint64_t target = called + static_cast<uint64_t>(halfBitCycles * idleHalfBits);
  qorsim::PinLevels shifted = {{0, true}};
  for (const auto& [at, level] : envelope)
    if (at > 0) shifted.emplace_back(at - firstFall + target, level);
  return shifted;
}

}  // namespace veldrano::compiler::testing
