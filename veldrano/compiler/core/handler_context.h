#pragma once
// What the code the interrupt routines run shares with the main program's
// code, as a walk of the written program finds it: the registers both
// write that hold a value from one instruction to a later one, which the
// interrupt routines save and restore, and the peripherals that an
// interruption cannot give back, which hold interrupts for their steps.
// Empty for a program whose handlers share nothing of the kind.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct HandlerContext {
  std::vector<std::string> saved;     // the high-priority (or only) routine's, upper case, in saving order
  bool eeprom = false;                // the data EEPROM's address and data registers are among them
  bool adc = false;                   // two of the three start A/D conversions
  // Both sides run GET and PUT: a transfer cannot be given back either, so
  // each holds interrupts from its first move to its last.
  bool transfers = false;
  // Both sides run RC5OUT: a frame's address and command, packed before its
  // bits go out, are held with it from the first move.
  bool rc5Sends = false;
  std::vector<std::string> savedLow = {};  // the low-priority routine's
  // The result bits of a library (I2C_Error) that both sides write: each
  // routine gives the code it interrupts its own value back; the other bits
  // of their bytes stay as the handlers leave them.
  std::vector<std::string> givenBack = {};
  std::vector<std::string> givenBackLow = {};
  bool operator==(const HandlerContext&) const = default;
  bool Empty() const {
    return saved.empty() && savedLow.empty() && !adc && !transfers && !rc5Sends && givenBack.empty() && givenBackLow.empty();
  }
};

}  // namespace veldrano::compiler
