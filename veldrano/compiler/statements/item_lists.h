#pragma once
// The item lists of SEND and PRINT: items joined by "&", each a constant, a
// string in double quotes or a variable; strings go out through a retlw
// table counted down in TABREG.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// The items of the list from token `first` on, as the operand reader read
// them (a copy: an emitter that compiles lines of its own reads operands anew).
std::vector<OperandValue> ListItems(const Compiler& c, int first);

enum class ItemKind { Constant, String, Variable };
// A text is a string, a number literal a constant, anything else a variable
// or register.
ItemKind KindOf(const OperandValue& item);

// The characters a string item sends: the text inside its double quotes; an
// item that does not end in a quote keeps its opening quote.
std::string StringCharacters(const std::string& item);

// TABREG counts the characters of a string down in one byte.
bool StringFits(const std::string& characters);
inline constexpr char kStringTooLong[] = "String longer than 255 characters";
// StringFits, for a generator: a longer string is refused by its check.
bool StringFitsCounter(Compiler& c, const std::string& characters);

// The movlw operand of a constant item: a character the assembler does not
// take between quotes is written as its number.
std::string ConstantItemOperand(const OperandValue& item);
// A constant item as a move's operand: a single character as that movlw
// operand, else the constant as read.
OperandValue ConstantItemValue(const OperandValue& item);

// W := each byte of a variable item, the most significant first (three of a
// LONG, two of a WORD), each followed by `use`.
void EmitVariableItemBytes(Compiler& c, const std::string& item, const std::function<void()>& use);

}  // namespace veldrano::compiler
