/*
 * Splits a statement's operands into items and readies each kind for output. ListItems collects
 * them and KindOf sorts them: strings pass through StringCharacters and the length check,
 * constants through ConstantItemOperand or ConstantItemValue, and variables through
 * EmitVariableItemBytes, which writes the loads itself. No state is kept here between calls.
 */
#include "veldrano/compiler/statements/item_lists.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

constexpr std::size_t kLongestString = 255;

bool IsQuote(char ch) { return ch == '"'; }

}  // namespace

std::vector<OperandValue> ListItems(const Compiler& c, int first) {
  std::vector<OperandValue> items;
  // A missing item, refused by the reader, is none.
  for (const OperandValue* item : c.operands.From(first))
    if (!item->name.empty()) items.push_back(*item);
  return items;
}

ItemKind KindOf(const OperandValue& item) {
  if (item.IsText()) return ItemKind::String;
  return item.IsNumber() ? ItemKind::Constant : ItemKind::Variable;
}

std::string StringCharacters(const std::string& item) {
  // A lone quote is both front and back, so the size test keeps size() - 2 from wrapping round;
  // "AB" with its quotes has size 4 and gives substr(1, 2), AB.
  if (!item.empty() && IsQuote(item.front()) && IsQuote(item.back()))
    return item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string();
  return item;
}

bool StringFits(const std::string& characters) { return characters.size() <= kLongestString; }

bool StringFitsCounter(Compiler& c, const std::string& characters) {
  if (StringFits(characters)) return true;
  AddErrorOrDefect(c, kStringTooLong);
  return false;
}

namespace {

// A character constant of one byte: its character.
std::optional<char> ByteCharacter(const OperandValue& item) {
  // On nullopt both callers below fall back to the item as it was read.
  if (item.form != LiteralForm::Character || !item.number || *item.number > 0xFF) return std::nullopt;
  return static_cast<char>(*item.number);
}

}  // namespace

std::string ConstantItemOperand(const OperandValue& item) {
  if (const std::optional<char> ch = ByteCharacter(item)) return AsmCharacter(*ch);
  return item.name;
}

OperandValue ConstantItemValue(const OperandValue& item) {
  if (const std::optional<char> ch = ByteCharacter(item)) return CharacterOperand(*ch);
  return item;
}

void EmitVariableItemBytes(Compiler& c, const std::string& item, const std::function<void()>& use) {
  SymbolLookupContext lookup = c.Lookup();
  const bool isLong = IsLongVariable(lookup, item);
  const bool isWide = isLong || IsWordVariable(lookup, item);
  // A LONG runs through bytes 2, 1, 0, a WORD 1, 0, anything else just 0. Each pass loads W anew,
  // so `use` has to consume it before it returns.
  for (int byte = isLong ? 2 : isWide ? 1 : 0; byte >= 0; --byte) {
    EmitLoadW(c, NamedOperand(c, item), byte);
    use();
  }
}

}  // namespace veldrano::compiler
