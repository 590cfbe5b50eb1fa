/*
 * Stores macros by name in a map and parses the text around them: parameter lists, argument counts
 * and the line that ends a definition.
 */
#include "halvoren/source/macro_table.h"

#include "halvoren/source/text_utils.h"

namespace halvoren {

MacroEntry* MacroTable::Add(const std::string& name) {
  // An existing macro is left untouched, body included.
  auto [it, fresh] = entries_.try_emplace(name);
  if (!fresh) return nullptr;
  it->second.name = name;
  return &it->second;
}

const MacroEntry* MacroTable::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

MacroEntry* MacroTable::Find(std::string_view name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

// "a, b,,c" gives a and b. A text without a comma ends the loop because pos then passes the size.
std::vector<std::string> ParseParameterList(std::string_view text) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view field = TrimBlanks(text.substr(pos, end - pos));
    if (field.empty()) break;
    names.emplace_back(field.substr(0, kNameLimit));
    pos = end + 1;
  }
  return names;
}

// Empty fields count here, unlike in ParseParameterList: "a,,b" gives 3. A comma in quotes
// doesn't, as the scan jumps to the closing quote.
int CountArguments(std::string_view text) {
  if (TrimBlanks(text).empty()) return 0;
  int count = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      i = ClosingQuote(text, i);
    } else if (text[i] == ',') {
      ++count;
    }
  }
  return count;
}

bool IsEndmLine(std::string_view line) {
  std::size_t semi = line.find(';');
  std::string_view code = TrimBlanks(line.substr(0, semi));
  if (code.size() > kNameLimit) code = code.substr(0, kNameLimit);
  if (!StartsWithUpper(code, "ENDM")) return false;
  // The matched prefix ensures four characters, so code[4] is read only when a fifth exists; ENDMX
  // is refused.
  return code.size() == 4 || code[4] == ' ';
}

}  // namespace halvoren
