/*
 * Cuts lines into words and sorts the words into token entries. NextWord finds one span at a time,
 * and each walk resumes where the last span ended until a span of length 0 comes back. The
 * assembler walk adds rules for commas, @ and jump words on top; the BASIC walk only drops commas.
 */
#include "veldrano/compiler/core/asm_words.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/compiler_records.h"

namespace veldrano::compiler {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool SameUpper(std::string_view token, std::string_view upper) {
  if (token.size() != upper.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (vb::UpperChar(token[i]) != upper[i]) return false;
  }
  return true;
}

bool IsTokenEndingWord(std::string_view token) {
  return SameUpper(token, "GOTO") || SameUpper(token, "CALL") || SameUpper(token, "RECALL");
}

// Empties every token, keeping the strings' storage for the next line.
void ClearTokens(std::vector<std::string>& tokens) {
  tokens.resize(kLineTokenCount);
  for (std::string& token : tokens) token.clear();
}

}  // namespace

bool IsWordCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

WordSpan NextWord(std::string_view line, std::size_t from, std::size_t lastColumn) {
  // `lastColumn` limits where a word may begin, not where it ends: a word that starts on it is
  // returned whole. npos is kept apart because npos + 1 would wrap to 0.
  const std::size_t end = lastColumn == std::string_view::npos ? line.size() : std::min(line.size(), lastColumn + 1);
  std::size_t i = from;
  while (i < end && IsBlank(line[i])) ++i;
  if (i >= end) return {end, 0};
  // The first character sets the kind of the run, so "a+=b" gives "a", "+=" and "b".
  const bool word = IsWordCharacter(line[i]);
  std::size_t j = i + 1;
  while (j < line.size() && !IsBlank(line[j]) && IsWordCharacter(line[j]) == word) ++j;
  return {i, j - i};
}

std::string FirstWordUpper(std::string_view line) {
  const WordSpan w = NextWord(line, 0);
  return vb::UCase(line.substr(w.start, w.length));
}

void TokenizeAsmLine(std::string_view line, std::vector<std::string>& tokens) {
  ClearTokens(tokens);
  TokenizeAsmWords(line, tokens, tokens.size());
}

std::string FirstAsmToken(std::string_view line) {
  std::vector<std::string> tokens(1);
  TokenizeAsmWords(line, tokens, 1);
  return tokens[0];
}

void TokenizeAsmWords(std::string_view line, std::vector<std::string>& tokens, std::size_t limit) {
  std::size_t t = 0;
  std::size_t pos = 0;
  while (t < limit) {
    WordSpan w = NextWord(line, pos);
    if (w.length == 0) break;
    pos = w.start + w.length;
    std::string_view word = line.substr(w.start, w.length);
    if (word == ",") continue;
    std::string& token = tokens[t];
    // Appending relies on empty entries: old text would stay in front of the word.
    token.append(word);
    while (pos < line.size() && line[pos] == '@') {
      token.push_back('@');
      ++pos;
      if (pos < line.size() && !IsBlank(line[pos])) {
        WordSpan next = NextWord(line, pos);
        token.append(line.substr(next.start, next.length));
        pos = next.start + next.length;
      }
    }
    // The rest is kept as one token: "goto $+2" gives "goto" and "$+2", where the plain walk would
    // split it into "$+" and "2".
    if (IsTokenEndingWord(token)) {
      // FirstAsmToken passes a limit of 1, which leaves no entry for the rest.
      if (t + 1 < limit) {
        std::string_view trimmed = TrimBlanks(line);
        tokens[t + 1] = std::string(TrimBlanks(trimmed.substr(std::min(token.size(), trimmed.size()))));
      }
      return;
    }
    ++t;
  }
}

void TokenizeBasicEditorLine(std::string_view line, std::vector<std::string>& tokens) {
  ClearTokens(tokens);
  std::size_t t = 0;
  std::size_t pos = 0;
  while (t < tokens.size()) {
    WordSpan w = NextWord(line, pos);
    if (w.length == 0) break;
    pos = w.start + w.length;
    std::string_view word = line.substr(w.start, w.length);
    // An @ is not joined here: "Mov@L" fills three entries.
    if (word != ",") tokens[t++] = std::string(word);
  }
}

std::string_view TrimBlanks(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

std::string_view TrimLine(std::string_view text) {
  // Blanks go first to bring a carriage return to the end: "x \r " becomes "x \r", then "x ", then
  // "x".
  text = TrimBlanks(text);
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return TrimBlanks(text);
}

}  // namespace veldrano::compiler
