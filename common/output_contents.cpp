/*
 * Recognises the files an assembler run leaves by looking at their bytes instead of their names.
 * Each check loads the file through one size-limited reader, and a file that cannot be read this
 * way counts as not recognised. Image and error files are judged line by line, listings by their
 * first characters and debug files by a field at a fixed offset.
 */
#include "common/output_contents.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/profile_file.h"
#include "common/regular_file.h"

namespace common {
namespace {

// The bytes of a regular file of at most 64 MiB, far beyond any output of a
// run; nullopt for anything else.
std::optional<std::string> ReadOutputCandidate(const std::filesystem::path& file) {
  constexpr std::uintmax_t kSizeLimit = std::uintmax_t{64} << 20;
  std::error_code ec;
  // The size is tested before the read, so a huge file is not loaded. On an error file_size
  // returns the largest value, which fails the same test.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kSizeLimit || ec)
    return std::nullopt;
  int error = 0;
  return ReadRegularFile(file, error);
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The assembler's name as its listing header and debug-file directory carry it.
constexpr std::string_view kAssemblerName = "Zelko";

}  // namespace

bool HoldsImage(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadOutputCandidate(file);
  if (!bytes) return false;
  const std::vector<std::string> lines = SplitLines(*bytes);
  if (lines.size() >= 2 && lines[0].empty() && StartsWith(lines[1], "Source File : ")) return true;
  auto isRecord = [](const std::string& line) {
    return line.size() >= 2 && (line[0] == ':' || line[0] == 'S') &&
           std::all_of(line.begin() + 1, line.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  };
  // all_of is true for no lines at all, so an empty file needs the first test to be turned down.
  return !lines.empty() && std::all_of(lines.begin(), lines.end(), isRecord);
}

bool HoldsListing(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadOutputCandidate(file);
  return bytes && (bytes->empty() || StartsWith(*bytes, std::string(kAssemblerName) + " "));
}

bool HoldsErrorLines(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadOutputCandidate(file);
  if (!bytes) return false;
  const std::vector<std::string> lines = SplitLines(*bytes);
  return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.empty() || StartsWith(line, "Error[") || StartsWith(line, "Warning[") || StartsWith(line, "Message[");
  });
}

bool HoldsDebugFile(const std::filesystem::path& file) {
  constexpr std::size_t kBlockSize = 512;
  constexpr std::size_t kProductField = 350;  // a length byte, then the name
  const std::optional<std::string> bytes = ReadOutputCandidate(file);
  // A non-empty size in whole blocks is at least 512 bytes, so the field at 350 with its length
  // byte and five letters, up to 355, lies inside.
  if (!bytes || bytes->empty() || bytes->size() % kBlockSize != 0) return false;
  const std::string_view field = std::string_view(*bytes).substr(kProductField);
  return static_cast<unsigned char>(field[0]) == kAssemblerName.size() &&
         field.substr(1, kAssemblerName.size()) == kAssemblerName;
}

}  // namespace common
