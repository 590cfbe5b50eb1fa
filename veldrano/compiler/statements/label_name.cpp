/*
 * Tests a name's length, and its characters against fixed ranges, whatever the locale.
 */
#include "veldrano/compiler/statements/label_name.h"

#include <algorithm>

#include "veldrano/compiler/statements/dim_statement.h"

namespace veldrano::compiler {

bool IsLabelName(std::string_view name) {
  const auto nameCharacter = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  };
  // all_of holds for an empty range, so emptiness is tested apart.
  return !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), nameCharacter);
}

}  // namespace veldrano::compiler
