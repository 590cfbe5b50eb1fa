#pragma once
// The item lists of SEND and PRINT: items joined by "&", each a constant, a
// string in double quotes or a variable; strings go out through a retlw
// table counted down in TABREG.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// Items from token `first` on: another follows while the token after an item
// is "&"; an empty token ends the list.
std::vector<std::string> ReadJoinedItems(const std::vector<std::string>& tokens, std::size_t first);

enum class ItemKind { Constant, String, Variable };
// A literal or a text that begins with a double quote is a constant unless
// it begins or ends with a double quote (then a string); anything else is a
// variable or register.
ItemKind ClassifyItem(const std::string& item);

// The characters a string item sends: the text inside its double quotes; an
// item that does not end in a quote keeps its opening quote.
std::string StringCharacters(const std::string& item);

// TABREG counts the characters of a string down in one byte: false, with a
// counted error naming the line, when `characters` is longer.
bool StringFitsCounter(Compiler& c, const std::string& characters);

// The movlw operand of a constant item: a binary literal gets its closing
// quote when it lacks one; a character the assembler does not take between
// quotes is written as its number.
std::string ConstantItemOperand(const std::string& item);

// W := each byte of a variable item, the most significant first (three of a
// LONG, two of a WORD), each followed by `use`.
void EmitVariableItemBytes(Compiler& c, const std::string& item, const std::function<void()>& use);

}  // namespace veldrano::compiler
