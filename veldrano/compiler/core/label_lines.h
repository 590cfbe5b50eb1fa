#pragma once
// Label lines: the names a label can have, and what a label line keeps after
// its label.
#include <cstddef>
#include <string>
#include <string_view>

namespace veldrano::compiler {

// The longest name of a variable or a label: a generated line that names
// two of them, with its instruction and their offsets, stays within the 200
// characters of the assembler's line.
constexpr std::size_t kLongestName = 80;

// The names a label line can give, those the assembler takes after "LABEL_":
// letters, digits and underscores, a digit first too, at most kLongestName.
bool IsLabelName(std::string_view name);

// The text after a label line's colon, trimmed.
std::string AfterLabel(const std::string& line);

// The statement that a label line keeps after its label, compiled as a
// statement of its own: an assignment, or a text that is no statement, which
// is refused as it would be on its own line. Empty when the line keeps none,
// or when another statement or label follows, which is left out.
std::string StatementAfterLabel(const std::string& line);

}  // namespace veldrano::compiler
