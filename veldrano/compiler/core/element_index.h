#pragma once
// An element's index as the generated program takes it: a constant written
// from its value by AsmNumber.
#include <cstdint>
#include <string>
#include <string_view>

#include "veldrano/project/device/array_operand.h"

namespace veldrano {
struct SymbolLookupContext;
}

namespace veldrano::compiler {

// The index of an element (ElementIndexText): a constant in any form, plain
// digits and character constants too, written from its value in AsmForm::Hex;
// any other index (a variable, an element) as written. Empty when the
// operand has no index.
std::string GetArrayIndex(std::string_view operand);

// True for a word written as an element with text glued after its closing
// bracket (b1(2)x, b1(2).3, b1(2)+x, b1(2)&"a"). Such a word is no operand:
// read as one it would name another variable (b1x) or an address sum
// (b1+x+2). An operator is a word of its own, as between plain variables.
bool GluedAfterElement(std::string_view word);

// True for an element whose index is no literal: an instruction on it
// becomes several instructions in the compiler's array pass.
bool IsVariablyIndexedElement(std::string_view operand);

// GetArrayIndex followed by "*2" for a WORD array or "*3" for a LONG array,
// unless noScale is non-zero.
std::string ArrayIndexOperand(SymbolLookupContext& context, std::string_view operand, int16_t noScale);

}  // namespace veldrano::compiler
