/*
 * Sums the data memory that an assembly program sets aside in its CBLOCK ... ENDC blocks. The file
 * variant loads and splits the program, then hands its lines to ReservedDataBytes, which cuts each
 * line's comment, follows the block directives and adds up the counts of the names. An empty
 * optional means the figure cannot be told, while 0 is a real answer for a block without names.
 */
#include "veldrano/toolchain/register_block_reader.h"

#include <charconv>
#include <string_view>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The directive word at the start of a line, upper case.
std::string FirstWord(std::string_view text) {
  return vb::UCase(std::string(text.substr(0, text.find_first_of(" \t"))));
}

// The whole text has to be a number: "0A" and ".10" both give ten, while "zz", "-1" and a bare "."
// give nothing. A lone "0x" keeps its prefix and fails at the x.
std::optional<int64_t> Count(std::string_view text) {
  int base = 16;
  if (!text.empty() && text.front() == '.') {
    base = 10;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int32_t> ReservedDataBytes(const std::vector<std::string>& lines) {
  bool inBlock = false;
  bool anyBlock = false;
  int64_t total = 0;
  for (const std::string& line : lines) {
    // Without a ";" find gives npos, and substr then takes the whole line.
    const std::string_view text = Trimmed(std::string_view(line).substr(0, line.find(';')));
    const std::string word = FirstWord(text);
    if (word == "CBLOCK" || word == "ENDC") {
      inBlock = word == "CBLOCK";
      anyBlock = true;
      continue;
    }
    if (!inBlock || text.empty()) continue;
    std::string_view names = text;
    while (!names.empty()) {
      const std::size_t comma = names.find(',');
      const std::string_view name = Trimmed(names.substr(0, comma));
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
      // A doubled or trailing comma leaves an empty piece, which reserves nothing.
      if (name.empty()) continue;
      const std::size_t colon = name.find(':');
      const std::optional<int64_t> count = colon == std::string_view::npos ? 1 : Count(Trimmed(name.substr(colon + 1)));
      if (!count) return std::nullopt;
      total += *count;
      if (total > INT32_MAX) return std::nullopt;
    }
  }
  if (!anyBlock) return std::nullopt;
  return static_cast<int32_t>(total);
}

std::optional<int32_t> ReadReservedDataBytes(const std::filesystem::path& asmFile) {
  const auto bytes = common::ReadFileBytes(asmFile);
  if (!bytes) return std::nullopt;
  return ReservedDataBytes(common::SplitLines(*bytes));
}

}  // namespace veldrano::ui
