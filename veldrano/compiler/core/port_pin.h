#pragma once
// A pin setting of a peripheral: a port register of the device, a comma and
// a bit from 0 to 7 ("PORTB,3"). Instruction lines use the text whole.
#include <optional>
#include <string>

namespace veldrano::compiler {

struct Compiler;

struct PortPin {
  std::string text;  // "PORTB,3"
  std::string port;  // "PORTB"
  int bit = 0;
};

// Whether a register holding a bit makes that bit a port pin: a PORTx
// register, or GPIO on the chips whose one port has that name (any case).
bool IsPortRegisterName(const std::string& holder);

// The pin, or nullopt when the text is not of that form or its port is not
// a register of the device.
std::optional<PortPin> ReadPortPin(Compiler& c, const std::string& text);

}  // namespace veldrano::compiler
