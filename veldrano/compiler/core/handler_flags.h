#pragma once
// The names of an interrupt handler's flag: a SUB names it in any case, and
// some flags have two names (T0IF and TMR0IF).
#include <string>

namespace veldrano::compiler {

struct Compiler;

// Whether two handler names answer one flag: one name in any case, or two
// names of one bit of the device.
bool SameHandlerFlag(Compiler& c, const std::string& a, const std::string& b);

}  // namespace veldrano::compiler
