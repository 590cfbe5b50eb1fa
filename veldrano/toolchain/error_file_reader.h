#pragma once
// The assembler's error file as the build summary and the output window read it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

struct ErrorFileContents {
  std::vector<std::string> lines;  // every line, unchanged
  int errorCount = 0;              // lines that begin with "Error["
};

ErrorFileContents ReadErrorLines(std::vector<std::string> lines);

// nullopt when the file is missing or cannot be read.
std::optional<ErrorFileContents> ReadErrorFile(const std::filesystem::path& file);

}  // namespace veldrano::ui
