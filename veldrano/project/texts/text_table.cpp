/*
 * Finds a numbered text by binary search in the sorted table and returns its English or Italian
 * wording. LoadText without a language asks the environment on each call, so a changed variable
 * takes effect at once. A number without a row raises MissingTextError, while HasText just answers
 * false.
 */
#include "veldrano/project/texts/text_table.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/texts/text_table_data.h"

namespace veldrano {
namespace {

bool IsItalianLocale(std::string_view name) {
  if (name.size() < 2 || vb::LCase(name.substr(0, 2)) != "it") return false;
  // After "it" only the end or a separator may follow, so "italic" is no Italian locale.
  if (name.size() == 2) return true;
  char next = name[2];
  return next == '_' || next == '-' || next == '.' || next == '@';
}

const TextEntry* FindEntry(int32_t n) {
  const TextEntry* begin = kTextTable;
  const TextEntry* end = kTextTable + kTextTableSize;
  const TextEntry* it =
      std::lower_bound(begin, end, n, [](const TextEntry& e, int32_t key) { return e.number < key; });
  return it != end && it->number == n ? it : nullptr;
}

}  // namespace

MissingTextError::MissingTextError(int32_t number)
    : std::runtime_error("Resource with identifier " + std::to_string(number) + " not found"),
      number_(number) {}

TextLanguage CurrentTextLanguage() {
  for (const char* variable : {"VELDRANO_LANG", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable with content decides alone: LC_ALL=C hides an Italian LANG. An empty one
    // is skipped.
    if (value != nullptr && *value != '\0')
      return IsItalianLocale(value) ? TextLanguage::Italian : TextLanguage::English;
  }
  return TextLanguage::English;
}

std::string LoadText(int32_t n, TextLanguage language) {
  const TextEntry* entry = FindEntry(n);
  if (entry == nullptr) throw MissingTextError(n);
  if (language == TextLanguage::Italian && entry->italian != nullptr) return entry->italian;
  return entry->english;
}

std::string LoadText(int32_t n) { return LoadText(n, CurrentTextLanguage()); }

std::string LoadTextPlus100(double n) {
  // For 35.4 the sum 135.4 gives text 135. A sum that does not convert is reported as number 0.
  auto number = vb::CLng(n + 100);
  if (!number) throw MissingTextError(0);
  return LoadText(*number);
}

bool HasText(int32_t n) { return FindEntry(n) != nullptr; }

}  // namespace veldrano
