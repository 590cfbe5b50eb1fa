#pragma once
// What the build summary takes from the assembler's listing file.
#include <filesystem>
#include <string>
#include <vector>

namespace veldrano::ui {

// Each value is the text after the first ":" of its line, trimmed; "0" when
// the listing has no such line.
struct ListingSummary {
  std::string programUsed = "0";
  std::string programFree = "0";
  std::string warnings = "0";
  std::string messages = "0";
};

// Program memory comes from any line naming "program memory words/bytes
// used/free"; warnings and messages from the summary lines that begin with
// "Warnings :" and "Messages :". A later line overrides an earlier one.
ListingSummary ReadListingSummary(const std::vector<std::string>& lines);

// The same from a file; all values "0" when it cannot be read.
ListingSummary ReadListingFile(const std::filesystem::path& file);

}  // namespace veldrano::ui
