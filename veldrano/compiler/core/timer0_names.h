#pragma once
// The names under which devices know timer 0: its overflow flag, its
// interrupt enable and its count register.
#include <array>
#include <string>
#include <string_view>

namespace veldrano::compiler {

struct Compiler;

// Every name of the overflow flag that a device may use.
inline constexpr std::array<std::string_view, 3> kTimer0FlagNames = {"T0IF", "TMR0IF", "TMRIF"};

// The device's flag: TMR0IF where it has that name, else T0IF, else TMRIF;
// empty when it has none. Handlers, their dispatch and the flag tests use it.
std::string Timer0FlagName(Compiler& c);
// The interrupt enable, chosen the same way (TMR0IE, T0IE, TMRIE); T0IE when
// the device has none, so that the bit instruction reports it.
std::string Timer0EnableName(Compiler& c);
// The count register: TMR0L where the device has it, else TMR0.
std::string Timer0Register(Compiler& c);

}  // namespace veldrano::compiler
