/*
 * Takes array operands apart, reads a variable's array bound and formats operand text. The bracket
 * routines share FindBrackets, so they agree on what counts as an element. GetArrayBound depends
 * on the symbol look-up, whose result it reads from the device records.
 */
#include "veldrano/project/device/array_operand.h"

#include <cstdint>

#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano {

namespace {

struct Brackets {
  std::size_t open;   // 0-based position of "("
  std::size_t close;  // 0-based position of ")"
};

// The one rule for an element's brackets: the first "(" that is not the last
// character and the last ")" after it. None when either is missing or every
// ")" comes before that "(".
bool FindBrackets(std::string_view operand, Brackets& brackets) {
  // Keeps size() - 1 from wrapping on an empty operand.
  if (operand.size() < 2) return false;
  std::size_t open = operand.substr(0, operand.size() - 1).find('(');
  if (open == std::string_view::npos) return false;
  // Taking the last ")" keeps nested brackets whole: "a(b(2))+1" has the pair 1 and 6, index text
  // "b(2)" and stripped form "a+1".
  std::size_t close = operand.rfind(')');
  if (close == std::string_view::npos || close < open) return false;
  brackets = {open, close};
  return true;
}

}  // namespace

bool IsArrayRef(std::string_view operand) {
  Brackets b{};
  return FindBrackets(operand, b);
}

std::string ElementIndexText(std::string_view operand) {
  Brackets b{};
  if (!FindBrackets(operand, b)) return {};
  // "x()" also gives an empty text; IsArrayRef tells it from an operand without an index.
  return std::string(operand.substr(b.open + 1, b.close - b.open - 1));
}

std::string StripArrayIndex(std::string_view operand) {
  Brackets b{};
  if (!FindBrackets(operand, b)) return std::string(operand);
  return std::string(operand.substr(0, b.open)) + std::string(operand.substr(b.close + 1));
}

int16_t GetArrayBound(SymbolLookupContext& context, std::string_view name) {
  if (!FindRegisterSymbol(context, name)) return 0;
  const FoundRegister& found = context.device.FoundRegister;
  // The position must be checked before it indexes the map.
  if (!RegisterMap::InRange(found.Bank, found.Address)) return 0;
  return context.device.RegisterMap(found.Bank, found.Address, 0).ArrayLength;
}

std::string JoinArrayOperand(std::string_view operand) {
  if (operand.empty()) return {};
  std::size_t first = operand.find_first_not_of(' ');
  // A text of blanks only has no first character to test and gets the comma.
  if (first != std::string_view::npos && operand[first] == '+') return std::string(operand);
  return "," + std::string(operand);
}

std::string PadMnemonic(std::string_view text, int16_t width) {
  std::string padded(text);
  // The sign is tested before the cast, which would turn a negative width into a huge size. Longer
  // text is never cut.
  if (width > 0 && padded.size() < static_cast<std::size_t>(width)) padded.resize(static_cast<std::size_t>(width), ' ');
  return padded;
}

}  // namespace veldrano
