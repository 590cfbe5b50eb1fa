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

}  // namespace veldrano::compiler
