#pragma once
// Paths are the system's bytes (UTF-8); texts the program writes into files
// and windows of its own are Windows-1252. A path shown inside such a text
// crosses here.
#include <string>
#include <string_view>

namespace veldrano {

// The path's characters in Windows-1252. A character that Windows-1252 cannot
// hold, and a byte that is no UTF-8, becomes "?".
std::string PathAsText(std::string_view path);

// What PathAsText writes as "?": the characters named as CharacterName names
// them, each once, and "bytes that are no UTF-8" when there are any. Empty
// when the text keeps the whole path.
std::string PathTextLosses(std::string_view path);

}  // namespace veldrano
