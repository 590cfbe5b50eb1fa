#pragma once
// The two tokenizers of BASIC lines. Both trim the line, store it back into
// `line`, and fill `tokens` (cleared first).
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/project/model/compiler_records.h"

namespace veldrano::compiler {

// LineTokens(0..30): entry 0 is the keyword, target or label; entries after
// the last word are empty. The token vectors passed below are sized to it.
using ::veldrano::kLineTokenCount;
using LineTokenList = std::vector<std::string>;

// True when a word after the first starts a comment: it begins with a quote
// and is no quoted constant ('A', '', 'AB'), which ends in a quote as well.
bool StartsComment(std::string_view word);

// Where the comment of a statement line begins (npos: nowhere): a quote
// outside a double-quoted text that neither begins a character constant
// (' ', ',', '"', ''', 'A', 'AB', '') where an operand may begin nor belongs
// to a binary constant b'...'. A quote glued to a word begins one too
// (RETURN'back, x = .5'five). A line that begins with a quote has none.
std::size_t StatementCommentStart(std::string_view line);

// The line with every tab outside a double-quoted text made a blank.
std::string TabsAsBlanks(std::string_view line);

// The compiler's tokenizer: words separated by blanks (tabs count as four
// blanks), commas after the first word become blanks, a double-quoted text
// that begins a word stays whole and so does a character constant, operators
// stay attached to their words; a first word's colon ends it, unless a quote,
// a double quote or "=" stands before it (lbl:x = .5 gives lbl:, x, =, .5;
// x=':' is one word). The comment (StatementCommentStart) and the
// words after it give no token (a line that begins with a quote is split
// like any other).
void SplitLine(std::string& line, LineTokenList& tokens);

// The label, with its colon, that a statement's first word defines as the
// tokenizer reads it (lbl: of lbl:x and of lbl:), else empty.
std::string_view LabelOfFirstWord(std::string_view word);

// The compile driver's tokenizer for a line already trimmed of blanks: like
// SplitLine, but a tab is an ordinary character. The line is not changed.
void TokenizeStatementLine(const std::string& line, LineTokenList& tokens);

// Where a comment starts in the text of an ASM statement (npos: nowhere): a
// quote outside a double-quoted text and before a ';' (the assembler's own
// comment), glued to the word before it or not, that neither begins a character constant ('A', '\n') where an operand may
// begin nor belongs to a quoted constant with its radix letter (b'101',
// D'10', H'0A', O'17', A'x').
std::size_t AsmCommentStart(std::string_view text);

// The tokenizer of an ASM statement: `text` is what follows "ASM "; entry 0
// gets it up to its comment, trimmed of blanks and tabs, entry 1 its first
// word when a blank or a tab follows it (else empty), entry 2 the rest
// trimmed. The other entries stay.
void SplitAsmStatement(const std::string& text, LineTokenList& tokens);

// The operators of the assembler editor's language, line-feed separated; a
// character c is an operator when "\n" c "\n" occurs in the list.
extern const char* const kAsmOperatorList;

// The editor's tokenizer: like SplitLine, but every operator character of
// `operatorList` is a word of its own and "<>", "<=", ">=", "**" are merged.
// False when the line holds more words than LineTokens: the rest is left out.
bool SplitLineOperators(std::string& line, LineTokenList& tokens,
                        const std::string& operatorList = kAsmOperatorList);

}  // namespace veldrano::compiler
