#pragma once
// Text routines that recognise and take apart array element operands such as
// "x(3)", "buf(i)" or "w(i)+1": base name, index text and suffix. What an
// index is worth is the compiler's (element_index.h).
#include <cstdint>
#include <string>
#include <string_view>

namespace veldrano {

struct SymbolLookupContext;

// True when the text holds a "(" (not as its last character) and a ")" after
// it. Brackets in another order make no element: such a text is a name that
// no look-up finds.
bool IsArrayRef(std::string_view operand);

// The text between the first "(" (not counting a last character) and the
// last ")", as written. Empty when the operand is empty or has no index.
std::string ElementIndexText(std::string_view operand);

// The operand without its "(index)" part: x(3)+1 gives x+1; unchanged when it
// has no index.
std::string StripArrayIndex(std::string_view operand);

// The variable's ArrayLength (declared upper index); 0 when the look-up fails.
int16_t GetArrayBound(SymbolLookupContext& context, std::string_view name);

// "" for an empty operand, the operand itself when its first non-blank
// character is "+", otherwise "," followed by the operand.
std::string JoinArrayOperand(std::string_view operand);

// The text followed by blanks up to the width.
std::string PadMnemonic(std::string_view text, int16_t width);

}  // namespace veldrano
