/*
 * Formats in two steps: the front is set aside when it is to be kept, then the splitter's tokens
 * are joined again.
 */
#include "veldrano/editors/basic_line_format.h"

#include "veldrano/compiler/core/line_tokenizers.h"

namespace veldrano::editors {

std::optional<std::string> FormatBasicLine(const std::string& line, LineFront front,
                                           const std::string& operatorList) {
  std::string indentation;
  std::string rest = line;
  if (front == LineFront::Keep) {
    const std::size_t start = line.find_first_not_of(" \t");
    // A line of blanks alone has no first word, so all of it counts as indentation and comes back
    // unchanged.
    indentation = line.substr(0, start == std::string::npos ? line.size() : start);
    rest = line.substr(indentation.size());
  }
  compiler::LineTokenList tokens;
  if (!compiler::SplitLineOperators(rest, tokens, operatorList)) return std::nullopt;
  std::string joined;
  for (const std::string& token : tokens) {
    // An empty token would otherwise add a second blank.
    if (token.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += token;
  }
  return indentation + joined;
}

}  // namespace veldrano::editors
