#include "veldrano/toolchain/error_file_reader.h"

#include "common/profile_file.h"

namespace veldrano::ui {

ErrorFileContents ReadErrorLines(std::vector<std::string> lines) {
  ErrorFileContents contents;
  for (const std::string& line : lines) {
    if (line.rfind("Error[", 0) == 0) ++contents.errorCount;
  }
  contents.lines = std::move(lines);
  return contents;
}

std::optional<ErrorFileContents> ReadErrorFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto bytes = common::ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  return ReadErrorLines(common::SplitLines(*bytes));
}

}  // namespace veldrano::ui
