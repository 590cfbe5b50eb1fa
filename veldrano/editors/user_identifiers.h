#pragma once
// The names the BASIC program declares, for the editor's work-word list.
#include <string>
#include <vector>

namespace veldrano::editors {

// The name after DIM of every line holding "DIM " and " AS ", and the name
// after FUNCTION of every line holding "FUNCTION " and " AS " (upper-cased
// substring tests over the whole line, comments included), each followed by
// a line feed, in line order.
std::string CollectUserIdentifiers(const std::vector<std::string>& lines);

}  // namespace veldrano::editors
