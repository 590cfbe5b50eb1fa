/*
 * Turns names into register places, and a statement's words into the spelling of their
 * declaration. The place look-ups return a copy of FoundRegister, so a later look-up can't change
 * their result, though they still move that shared record. Respelling goes word by word and
 * reaches names inside array indexes by recursion.
 */
#include "veldrano/compiler/core/symbol_places.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

std::optional<FoundRegister> FindRegisterPlace(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindRegisterSymbol(lookup, name)) return std::nullopt;
  return c.model.device.FoundRegister;
}

std::optional<FoundRegister> FindBitPlace(Compiler& c, std::string_view name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, name, "")) return std::nullopt;
  return c.model.device.FoundRegister;
}

namespace {

std::string ListedOrWritten(Compiler& c, const std::string& name) {
  std::string listed = ListedSpelling(c.model.device, name);
  return listed.empty() ? name : listed;
}

bool IsJumpWord(const std::string& word) { return vb::UCase(word) == "GOTO" || vb::UCase(word) == "CALL"; }

}  // namespace

std::string DeclaredSpelling(Compiler& c, const std::string& name) {
  // Constants and quoted text are no symbols, and the test for empty comes first because name[0]
  // is read here.
  if (name.empty() || ReadLiteral(name).IsConstant() || name[0] == '"') return name;
  if (!IsArrayRef(name)) return ListedOrWritten(c, name);
  // The first "(" and the last ")" enclose the whole index: a(b(i)) gives b(i), which is then
  // respelled in the same way.
  const std::size_t open = name.find('(');
  const std::size_t close = name.rfind(')');
  if (close < open) return name;
  const std::string index = name.substr(open + 1, close - open - 1);
  return ListedOrWritten(c, name.substr(0, open)) + "(" + DeclaredSpelling(c, index) + name.substr(close);
}

void SpellNamesAsDeclared(Compiler& c, std::vector<std::string>& tokens, std::size_t first) {
  for (std::size_t i = first; i < tokens.size(); ++i) {
    // The test for empty guards back(), which needs at least one character.
    if (tokens[i].empty() || tokens[i].back() == ':') continue;
    // The word after GOTO or CALL (THEN GOTO, ON TIMER ... CALL) is a label, never a symbol.
    if (i > 0 && IsJumpWord(tokens[i - 1])) continue;
    tokens[i] = DeclaredSpelling(c, tokens[i]);
  }
}

}  // namespace veldrano::compiler
