#pragma once
// The two tokenizers of BASIC lines. Both trim the line, store it back into
// `line`, and fill `tokens` (cleared first).
#include <string>

#include "veldrano/compiler/driver/line_tokens.h"

namespace veldrano::compiler {

// The compiler's tokenizer: words separated by blanks (tabs count as four
// blanks), commas after the first word become blanks, a double-quoted text
// that begins a word stays whole, operators stay attached to their words.
void SplitLine(std::string& line, LineTokenArray& tokens);

// The operators of the assembler editor's language, line-feed separated; a
// character c is an operator when "\n" c "\n" occurs in the list.
extern const char* const kAsmOperatorList;

// The editor's tokenizer: like SplitLine, but every operator character of
// `operatorList` is a word of its own and "<>", "<=", ">=", "**" are merged.
void SplitLineOperators(std::string& line, LineTokenArray& tokens,
                        const std::string& operatorList = kAsmOperatorList);

}  // namespace veldrano::compiler
