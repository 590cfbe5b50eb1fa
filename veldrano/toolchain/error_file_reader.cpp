#include "veldrano/toolchain/error_file_reader.h"

#include <string_view>

#include "common/profile_file.h"

namespace veldrano::ui {
namespace {

bool IsErrorLine(std::string_view line) { return line.substr(0, 6) == "Error["; }

}  // namespace

ErrorFileContents ReadErrorLines(std::vector<std::string> lines) {
  ErrorFileContents contents;
  for (const std::string& line : lines) {
    if (IsErrorLine(line)) ++contents.errorCount;
  }
  contents.lineCount = lines.size();
  contents.lines = std::move(lines);
  return contents;
}

std::optional<ErrorFileContents> ReadErrorFile(const std::filesystem::path& file, std::size_t keep) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto bytes = common::ReadFileBytes(file);
  if (!bytes) return std::nullopt;
  // Lines end at CR LF, LF or CR; a file of many megabytes is read in one
  // sweep, keeping only the lines asked for.
  ErrorFileContents contents;
  const std::string_view text = *bytes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (IsErrorLine(line)) ++contents.errorCount;
    if (contents.lines.size() < keep) contents.lines.emplace_back(line);
    ++contents.lineCount;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return contents;
}

}  // namespace veldrano::ui
