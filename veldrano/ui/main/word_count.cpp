/*
 * Counts words by blanks and builds the message that shows the count.
 */
#include "veldrano/ui/main/word_count.h"

#include <algorithm>

namespace veldrano::ui {

long CountWords(const std::string& text) {
  if (text.empty()) return 0;
  // One more than the blanks: "a  b" has two and gives 3.
  return static_cast<long>(std::count(text.begin(), text.end(), ' ')) + 1;
}

std::string WordCountText(const std::string& text) {
  return "There are:\nWords: " + std::to_string(CountWords(text)) + "\nCharacters: " + std::to_string(text.size()) +
         "\nin this document";
}

}  // namespace veldrano::ui
