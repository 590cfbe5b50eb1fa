#pragma once
// Statements on single bits, pins and ports: ROTATE (through the carry),
// REVERSE (pin directions inverted at run time) and TOGGLE, and the direction
// writers that other generators call to make a pin or a port an input or an
// output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

enum class PortDirection { Output, Input };

// The pin's bit in every direction register of its port that the device has
// (TRISx for a port named ...x, TRISIO): bsf for an input, bcf for an output.
// `port` is the port register's name ("PORTB", "GPIO"); only its last
// character is read. A device with neither register gets no line.
void EmitPinDirection(Compiler& c, std::string_view port, int bit, PortDirection direction);
// Its lines, not written.
std::vector<std::string> PinDirectionLines(Compiler& c, std::string_view port, int bit, PortDirection direction);
// The whole port: W loaded with all ones (input) or zero (output), then a
// store into each direction register of the port that the device has.
void EmitPortDirection(Compiler& c, std::string_view port, PortDirection direction);

// ROTATE target direction: the variable shifted one place through the
// cleared carry, low byte first to the left (kShiftLeft), high byte first to
// the right (0); any other direction writes no shift. A bit posts message 23
// and writes nothing.
void EmitRotate(Compiler& c, const std::string& target, std::optional<int64_t> direction);
// REVERSE pin & pin ...: the direction of each named pin inverted, one mask
// and XOR per port in register-map order.
void EmitReverse(Compiler& c, const std::vector<std::string>& pins);
// TOGGLE bit: the bit (pin or BIT variable) inverted.
void EmitToggle(Compiler& c, const std::string& bit);

}  // namespace veldrano::compiler
