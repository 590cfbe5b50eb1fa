#pragma once
// The BASIC editor's tidying of a finished line: the line's words and
// operators joined with one blank each.
#include <optional>
#include <string>

namespace veldrano::editors {

// How the line's front is treated.
enum class LineFront {
  Keep,  // the leading blanks and tabs stay as they are (Up, Down)
  Drop,  // leading blanks go; a tab stays with the first word (Enter)
};

// The line with its words split by `operatorList` (see SplitLineOperators)
// and joined with one blank. Empty when the line holds more words than the
// splitter keeps: such a line is left as it is.
std::optional<std::string> FormatBasicLine(const std::string& line, LineFront front,
                                           const std::string& operatorList);

}  // namespace veldrano::editors
