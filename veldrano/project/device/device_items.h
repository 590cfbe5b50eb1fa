#pragma once
// Comma-delimited items of the data files beside the program: an item ends at
// a comma or at the end of a line, blanks before it are skipped, and an item
// enclosed in double quotes is taken without them.
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

// The items of one line, in order (an empty line gives one empty item).
std::vector<std::string> SplitItems(std::string_view line);

// Fields of a record separated by "@".
std::vector<std::string> SplitFields(std::string_view record, char separator = '@');

}  // namespace veldrano
