#pragma once
// The one rule that says whether a source line is an ASM statement.
#include <optional>
#include <string_view>

namespace veldrano::compiler {

// The text, leading blanks and tabs skipped, begins with the word ASM in any
// case followed by a blank, a tab or the end. Also true of a first token
// "ASM", so token 0 answers as its line does.
bool IsAsmLine(std::string_view text);

// What an ASM line passes on: the text after ASM and the blank or tab after
// it; empty for a line that is no ASM line.
std::string_view AsmLineText(std::string_view line);

// The text of a line's ASM statement: the line's own, or that of the
// statement after THEN (the first word ASM after a blank or a tab); nullopt
// when no word ASM stands in the line.
std::optional<std::string_view> AsmStatementText(std::string_view line);

}  // namespace veldrano::compiler
