/*
 * Finds the word ASM in a source line and cuts out the text behind it. IsAsmLine makes the
 * decision for the other two functions, so a whole line and the part after THEN are judged alike.
 * The returned views point into the caller's characters, which must outlive them.
 */
#include "veldrano/compiler/core/asm_lines.h"

#include <cctype>

namespace veldrano::compiler {
namespace {

constexpr std::string_view kAsmWord = "ASM";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::size_t FirstNonBlank(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

}  // namespace

bool IsAsmLine(std::string_view text) {
  const std::size_t at = FirstNonBlank(text);
  if (text.size() - at < kAsmWord.size()) return false;
  for (std::size_t i = 0; i < kAsmWord.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != kAsmWord[i]) return false;
  const std::size_t after = at + kAsmWord.size();
  return after == text.size() || IsBlank(text[after]);
}

std::string_view AsmLineText(std::string_view line) {
  if (!IsAsmLine(line)) return {};
  const std::size_t after = FirstNonBlank(line) + kAsmWord.size();
  // One separator is dropped; further blanks stay in the text.
  return after < line.size() ? line.substr(after + 1) : std::string_view();
}

std::optional<std::string_view> AsmStatementText(std::string_view line) {
  // In "IF X THEN ASM NOP" the match at offset 10 yields "NOP".
  for (std::size_t at = 0; at < line.size(); ++at)
    if ((at == 0 || IsBlank(line[at - 1])) && IsAsmLine(line.substr(at))) return AsmLineText(line.substr(at));
  return std::nullopt;
}

}  // namespace veldrano::compiler
