#pragma once
// The pin texts of the settings pages, read in one place: a pin is a port
// register, a comma (a blank on the LCD page) and a bit from 0 to 7
// ("PORTB,3"), or its short name ("RB3", "GP3"); a group of data lines is a
// port register and its bits ("PORTD4/7", "PORTD0/3", "PORTD0/7"); a port
// alone is its register ("PORTD").
// Instruction lines use a pin's text as the reader writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrano::compiler {

struct Compiler;

struct PortPin {
  std::string text;  // "PORTB,3"
  std::string port;  // "PORTB"
  int bit = 0;
};

// The data lines of a group: all eight, bits 0..3 or bits 4..7.
enum class PinGroup : int16_t { Eight = 0, LowNibble = 1, HighNibble = 2 };

// A pin text read without the device: the register as the text writes it
// and the one bit or the group it names.
struct PinText {
  std::string port;             // "PORTB", in capitals as the device names it; "PORTB" also
                                // for "RB3", "GPIO" for "GP3"
  std::optional<int> bit;       // a pin
  std::optional<PinGroup> group;  // a group of data lines
};

// Whether a register holding a bit makes that bit a port pin: a PORTx
// register, or GPIO on the chips whose one port has that name (any case).
bool IsPortRegisterName(const std::string& holder);
// Whether the name is a port's direction register (TRISx, TRISIO; any case).
bool IsDirectionRegisterName(const std::string& name);
// The direction register of a port register: "TRISB" of "PORTB" and of its
// latch "LATB", "TRISIO" of "GPIO" (any case); empty for a name that is no port.
std::string DirectionRegisterOf(std::string_view port);
// The place of a port among the pin direction tables: PORTA and GPIO 0,
// PORTB 1 ...; nullopt for a name that is no port.
std::optional<int> PortIndexOf(std::string_view port);

// The text read, or nullopt for an empty text, "none" and any text of no
// form above. Blanks around the text are no part of it.
std::optional<PinText> ReadPinText(std::string_view text);

// A page's pin as an instruction's bit operand: "PORTB,3" of "portb,3",
// " PORTB 3 " and "RB3"; a text of no pin's form as it is.
std::string PinOperand(std::string_view text);

// The pin of a "register,bit" text, its text written "PORTB,3" whatever the
// case and the blanks around it; nullopt when the text is not of that form or
// its register is not a register of the device.
std::optional<PortPin> ReadPortPin(Compiler& c, const std::string& text);

}  // namespace veldrano::compiler
