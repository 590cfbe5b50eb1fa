#pragma once
// The keywords that begin a statement, as data: a name spelled like one is
// read as the statement, never as a variable or a label.
#include <span>
#include <string_view>

namespace veldrano::compiler {

// Every keyword of the statement table, in lower case.
std::span<const std::string_view> StatementKeywords();

// True when the name, compared without regard to case, is a statement's keyword.
bool IsStatementKeyword(std::string_view name);

// Whether the word is `meant` with its last letter doubled or more (IFF,
// NEXTT), as users misspell block words.
inline bool IsDoubledWord(std::string_view word, std::string_view meant) {
  return !meant.empty() && word.size() > meant.size() && word.starts_with(meant) &&
         word.find_first_not_of(meant.back(), meant.size()) == std::string_view::npos;
}

}  // namespace veldrano::compiler
