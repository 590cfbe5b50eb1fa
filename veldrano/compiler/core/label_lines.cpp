/*
 * Checks label names and picks out the text after a label's colon that is compiled as a statement
 * of its own.
 */
#include "veldrano/compiler/core/label_lines.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/statement_keywords.h"

namespace veldrano::compiler {

bool IsLabelName(std::string_view name) {
  const auto nameCharacter = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  };
  return !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), nameCharacter);
}

std::string AfterLabel(const std::string& line) {
  const std::size_t colon = line.find(':');
  // A colon that ends the line is safe here: substr from the line's size gives an empty string.
  return colon == std::string::npos ? std::string() : vb::Trim(line.substr(colon + 1));
}

std::string StatementAfterLabel(const std::string& line) {
  const std::string rest = AfterLabel(line);
  if (rest.empty() || rest[0] == '\'' || rest[0] == ';') return {};  // a comment
  LineTokenList tokens(kLineTokenCount);
  TokenizeStatementLine(rest, tokens);
  const std::string& first = tokens[0];
  // Tested before the keywords, so an assignment stays even if its target is spelled like one.
  // Unspaced, x=5 is all in tokens[0] and goes on to the tests below.
  if (tokens[1] == "=") return rest;
  // Another statement, or another label, is left out.
  if (IsStatementKeyword(first)) return {};
  // The tokenizer ends the first word at a label's colon, so b:x = 1 gives "b:" and is dropped
  // too.
  if (first.ends_with(':') && IsLabelName(first.substr(0, first.size() - 1))) return {};
  return rest;
}

}  // namespace veldrano::compiler
