#pragma once
// DISPLAYEX and DISPLAYBCD: up to four digits to a serial seven-segment
// display module on three pins (data enable, serial data, clock). One frame is
// 36 clock pulses: a start bit, 32 segment bits, three closing bits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

enum class DisplayForm {
  Hex,      // DISPLAYEX: each byte as two hexadecimal digits
  Segments  // DISPLAYBCD: each byte as the eight segment bits of one digit
};

struct DisplayStatement {
  DisplayForm form = DisplayForm::Segments;
  // The item groups joined by "&", as the check read them: a literal, a
  // variable or a quoted string (refused when its closing quote is missing).
  std::vector<OperandValue> groups;
  // Blank digits fill the frame; left out when more follows the last group.
  bool fillUp = true;
};

// Instruction cycles of half a clock period, the integer nearest to
// oscillator / (8 x clock), at least 1; nullopt when either frequency is not
// above 0 or the count does not fit 32 bits.
std::optional<int32_t> DisplayHalfPeriod(double clockHz, double oscillatorHz);

// What refuses the statement, as shown after its line number: a bad
// frequency, a string without its closing quote or an empty string, more
// bytes than the display shows; nullopt when it can be built.
std::optional<std::string> DisplayRefusal(Compiler& c, const DisplayStatement& statement);

// The statement as its operands were read, items from token 1 on.
DisplayStatement DisplayStatementRead(Compiler& c, DisplayForm form);

// The statement's frame, with the driver routines written at the first display
// statement of the build.
void EmitDisplayStatement(Compiler& c, const DisplayStatement& statement);

}  // namespace veldrano::compiler
