#pragma once
// The word rule of the code editor and the two line tokenizers built on it.
// A word is a run of letters, digits and underscores, or a run of other
// non-blank characters; blanks and tabs separate words.
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct WordSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};

// True for letters, digits and "_".
bool IsWordCharacter(char ch);

// The word that begins at or after `from`, looking no further than column
// `lastColumn`; length 0 when there is none.
WordSpan NextWord(std::string_view line, std::size_t from, std::size_t lastColumn = std::string_view::npos);

// The first word of a generated line, upper-cased ("" for a blank line).
std::string FirstWordUpper(std::string_view line);

// Tokens of a generated assembler line (entries cleared first; at most 31):
// "," words are skipped, "@" joins the words around it, and after a "goto",
// "call" or "recall" token the trimmed rest of the line is the next token.
void TokenizeAsmLine(std::string_view line, std::vector<std::string>& tokens);

// Entry 0 of TokenizeAsmLine.
std::string FirstAsmToken(std::string_view line);

// The walk of TokenizeAsmLine into entries 0 .. limit-1 of `tokens` (not cleared).
void TokenizeAsmWords(std::string_view line, std::vector<std::string>& tokens, std::size_t limit);

// Tokens of a BASIC editor line: every word but "," in order.
void TokenizeBasicEditorLine(std::string_view line, std::vector<std::string>& tokens);

// Blanks and tabs removed at both ends.
std::string_view TrimBlanks(std::string_view text);

// Blanks and tabs removed at both ends, and carriage returns at the end.
std::string_view TrimLine(std::string_view text);

}  // namespace veldrano::compiler
