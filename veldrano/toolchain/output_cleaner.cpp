/*
 * Filters one chunk of console output character by character and keeps nothing from one chunk to
 * the next.
 */
#include "veldrano/toolchain/output_cleaner.h"

#include <string_view>

namespace veldrano::ui {

std::string CleanProgrammerOutput(const std::string& chunk) {
  constexpr std::string_view kDropped = "\b|/\\-";
  std::string text;
  text.reserve(chunk.size());
  for (const char c : chunk) {
    if (kDropped.find(c) == std::string_view::npos) text += c;
  }
  // Trimming follows the dropping, so blanks beside a dropped character go too: "| 50% \b" becomes
  // "50%".
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace veldrano::ui
