#include "veldrano/compiler/statements/item_lists.h"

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

std::vector<std::string> ReadJoinedItems(const std::vector<std::string>& tokens, std::size_t first) {
  auto token = [&tokens](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  std::vector<std::string> items;
  for (std::size_t i = first; !token(i).empty(); i += 2) {
    items.push_back(token(i));
    if (token(i + 1) != "&") break;
  }
  return items;
}

ItemKind ClassifyItem(const std::string& item) {
  if (item.empty()) return ItemKind::Variable;
  const bool quoted = IsQuote(item.front());
  if (!quoted && !IsLiteralConstant(item)) return ItemKind::Variable;
  return !quoted && !IsQuote(item.back()) ? ItemKind::Constant : ItemKind::String;
}

std::string StringCharacters(const std::string& item) {
  if (!item.empty() && IsQuote(item.front()) && IsQuote(item.back()))
    return item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string();
  return item;
}

bool StringFitsCounter(Compiler& c, const std::string& characters) {
  if (characters.size() <= kLongestString) return true;
  AddError(c, c.CurrentLine, "String longer than 255 characters");
  return false;
}

std::string ConstantItemOperand(const std::string& item) {
  if (item.size() == 3 && item.front() == '\'' && item.back() == '\'') return AsmCharacter(item[1]);
  const bool binary = vb::UCase(vb::Left(item, 2)) == "B'";
  return binary && (item.size() == 2 || item.back() != '\'') ? item + "'" : item;
}

void EmitVariableItemBytes(Compiler& c, const std::string& item, const std::function<void()>& use) {
  SymbolLookupContext lookup = c.Lookup();
  const bool isLong = IsLongVariable(lookup, item);
  const bool isWide = isLong || IsWordVariable(lookup, item);
  for (int byte = isLong ? 2 : isWide ? 1 : 0; byte >= 0; --byte) {
    EmitLoadW(c, item, byte);
    use();
  }
}

}  // namespace veldrano::compiler
