#pragma once
// Statements on the chip's own converters and memory: READ (one A/D
// conversion), VOUT, VOUTON and VOUTOFF (the comparator voltage reference)
// and PEEK and POKE (the data EEPROM). Each writes straight-line code.
#include <cstdint>
#include <optional>
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// READ channel, target[, high]: the converter's control registers loaded
// (channel, clock, reference, justification, converter on), the
// acquisition delay, the conversion started and waited for, the result
// moved into `target` (a byte target takes ADRESH when `high` is a number
// other than 0, else ADRESL). A device with no start-bit name gets a counted
// error and no code.
void EmitRead(Compiler& c, int channel, const std::string& target, bool high);

// VOUT level[, byte]: the reference register's four level bits from the
// level's low four bits: a literal's value, else the variable `level`
// (`byte` picks a WORD or LONG variable's byte).
void EmitVout(Compiler& c, const std::string& level, std::optional<int64_t> literal, int byte);
// VOUTON / VOUTOFF: the reference output enable (VROE, else CVROE) set or cleared.
void EmitVoutOutput(Compiler& c, bool on);

// PEEK address, target: one data-EEPROM byte read into `target`.
void EmitPeek(Compiler& c, const OperandValue& address, const std::string& target);
// POKE address, value: one byte written, with interrupts held off from
// before the unlock sequence until the write has ended.
void EmitPoke(Compiler& c, const OperandValue& address, const OperandValue& value);

}  // namespace veldrano::compiler
