/*
 * Finds instruction operands that reach past the end of a program variable, in two passes over the
 * same lines. The first reads the raw text and maps each name defined in a CBLOCK to its byte
 * count; the second walks the parsed items and compares the offset after the plus sign with that
 * count. Whatever cannot be resolved, a name or a number, is passed over rather than reported.
 */
#include "veldrano/compiler/verify/declared_extents.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/program_items.h"

namespace veldrano::compiler {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// `word` must be given in upper case, since only `s` is folded. The blank or end required after it
// keeps a longer name that merely begins with the word from matching.
bool StartsWithWord(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[k])) != word[k]) return false;
  return s.size() == word.size() || std::isspace(static_cast<unsigned char>(s[word.size()]));
}

// name -> bytes, from the "name:.count" lines between CBLOCK and ENDC.
std::unordered_map<std::string, long> DefinedBytes(const std::vector<std::string>& lines) {
  std::unordered_map<std::string, long> bytes;
  bool inBlock = false;
  for (const std::string& line : lines) {
    // The comment goes first, so a colon inside it cannot pass for a definition; without a
    // semicolon, find gives npos and substr keeps the whole line.
    const std::string_view text = Trim(std::string_view(line).substr(0, line.find(';')));
    if (StartsWithWord(text, "CBLOCK")) {
      inBlock = true;
      continue;
    }
    if (StartsWithWord(text, "ENDC")) {
      inBlock = false;
      continue;
    }
    if (!inBlock) continue;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) continue;
    // A count that does not parse leaves the name out, and so its operands unchecked; a repeated
    // name keeps its last count.
    if (const std::optional<long> count = AssemblerNumber(text.substr(colon + 1)))
      bytes[std::string(Trim(text.substr(0, colon)))] = *count;
  }
  return bytes;
}

}  // namespace

std::vector<ProgramFault> CheckDeclaredExtents(const std::vector<std::string>& lines, const ProgramTarget& target,
                                               const std::function<bool(std::size_t line)>& checked) {
  std::vector<ProgramFault> faults;
  const std::unordered_map<std::string, long> bytes = DefinedBytes(lines);
  if (bytes.empty()) return faults;
  std::size_t steps = 0;
  for (const CodeItem& item : ReadProgramItems(lines, target).items) {
    TickNow(target, steps++);
    if (checked && !checked(item.line)) continue;
    for (const std::string& operand : item.operands) {
      const std::size_t plus = operand.find('+');
      if (plus == std::string::npos) continue;
      const std::string name(Trim(std::string_view(operand).substr(0, plus)));
      const auto it = bytes.find(name);
      if (it == bytes.end()) continue;
      const std::optional<long> k = AssemblerNumber(std::string_view(operand).substr(plus + 1));
      // Offsets count from 0: with "wv:.2", wv+1 is the last byte and wv+2 a fault.
      if (!k || *k < it->second) continue;
      faults.push_back({item.line, operand + " lies past the " + std::to_string(it->second) + " byte(s) of " + name +
                                       ": " + std::string(Trim(lines[item.line]))});
    }
  }
  return faults;
}

}  // namespace veldrano::compiler
