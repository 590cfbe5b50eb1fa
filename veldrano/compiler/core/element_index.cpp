/*
 * Turns the index of an array element such as wd(12) into assembler text: constants become hex,
 * and wider elements get a multiplier, here 0xC*2.
 */
#include "veldrano/compiler/core/element_index.h"

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/base/token_literal.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

std::string GetArrayIndex(std::string_view operand) {
  const std::string index = ElementIndexText(operand);
  const TokenLiteral literal = ReadLiteral(index);
  if (literal.IsIndexNumber()) return AsmNumber(literal.value, AsmForm::Hex);
  return index;
}

bool GluedAfterElement(std::string_view word) {
  if (!IsArrayRef(word)) return false;
  // b1(2)x has its last bracket at 4 and size 6, so 5 < 6 marks glued text; b1(2) gives 5 < 5,
  // false.
  return word.rfind(')') + 1 < word.size();
}

bool IsVariablyIndexedElement(std::string_view operand) {
  return IsArrayRef(operand) && !ReadLiteral(ElementIndexText(operand)).IsIndex();
}

std::string ArrayIndexOperand(SymbolLookupContext& context, std::string_view operand, int16_t noScale) {
  std::string index = GetArrayIndex(operand);
  if (noScale != 0) return index;
  if (IsWordVariable(context, operand)) return index + "*2";
  if (IsLongVariable(context, operand)) return index + "*3";
  return index;
}

}  // namespace veldrano::compiler
