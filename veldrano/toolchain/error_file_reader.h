#pragma once
// The assembler's error file as the build summary and the output window read it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

struct ErrorFileContents {
  std::vector<std::string> lines;  // the lines kept, unchanged
  std::size_t lineCount = 0;       // every line of the file
  std::int64_t errorCount = 0;     // lines that begin with "Error["
};

ErrorFileContents ReadErrorLines(std::vector<std::string> lines);

// nullopt when the file is missing or cannot be read. Every line is counted;
// the first `keep` are kept.
std::optional<ErrorFileContents> ReadErrorFile(const std::filesystem::path& file,
                                               std::size_t keep = std::numeric_limits<std::size_t>::max());

}  // namespace veldrano::ui
