#pragma once
// Failures of the simulator: bad images, invalid opcodes, stack faults, unknown names.
#include <stdexcept>
#include <string>

namespace qorsim {

class SimError : public std::runtime_error {
 public:
  explicit SimError(const std::string& what) : std::runtime_error(what) {}
};

// "0x1A2B" style text for messages.
std::string HexText(unsigned long value, int digits = 4);

}  // namespace qorsim
