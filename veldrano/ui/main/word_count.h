#pragma once
// The Word Count command's counting and message text.
#include <string>

namespace veldrano::ui {

// Pieces of `text` split at each single blank (two blanks give an empty
// piece, which counts; line breaks do not split); 0 for an empty text.
long CountWords(const std::string& text);

// "There are:", "Words: n", "Characters: n", "in this document", joined by line feeds.
std::string WordCountText(const std::string& text);

}  // namespace veldrano::ui
