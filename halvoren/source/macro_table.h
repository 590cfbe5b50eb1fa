#pragma once
// The macro table: each macro's parameters and recorded body lines, ordered
// by name in byte order. Entries stay in place until the table is cleared, so
// expansion levels may point at their bodies.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/run/assembler_state.h"

namespace halvoren {

struct MacroEntry {
  std::string name;
  int fileNumber = 0;
  int fileSymbol = -1;
  std::vector<std::string> parameters;
  std::vector<RecordedLine> body;
};

class MacroTable {
 public:
  // The new entry, or nullptr when the name is already a macro.
  MacroEntry* Add(const std::string& name);
  const MacroEntry* Find(std::string_view name) const;
  MacroEntry* Find(std::string_view name);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::map<std::string, MacroEntry, std::less<>> entries_;
};

// Splits at commas; each field is trimmed and cut to 32 characters; the
// first empty field ends the list.
std::vector<std::string> ParseParameterList(std::string_view text);

// 0 for an empty text, else 1 + the commas outside quoted strings.
int CountArguments(std::string_view text);

// The text of a recorded line before ";", trimmed and cut to 32, ends a
// macro definition when it is ENDM alone or ENDM and a blank.
bool IsEndmLine(std::string_view line);

}  // namespace halvoren
