#include "veldrano/toolchain/asm_includes.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "common/regular_file.h"
#include "common/same_file.h"
#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {
namespace {

bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next blank-separated word of `rest`, taken off its front.
std::string_view TakeWord(std::string_view& rest) {
  while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !Blank(rest[end]) && rest[end] != ';') ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

bool IncludeWord(std::string_view word) { return vb::SameText(word, "include") || vb::SameText(word, "#include"); }

// The operand of an include: a quoted or bracketed name, or the text up to
// a comment, without blanks at either end.
std::string Operand(std::string_view rest) {
  while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && (rest.front() == '"' || rest.front() == '<')) {
    const char close = rest.front() == '"' ? '"' : '>';
    const std::size_t end = rest.find(close, 1);
    if (end != std::string_view::npos) return std::string(rest.substr(1, end - 1));
  }
  rest = rest.substr(0, rest.find(';'));
  while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
  return std::string(rest);
}

// Include files are sources too, but nothing the size of a program image is.
constexpr std::uintmax_t kSourceSizeLimit = std::uintmax_t{16} << 20;

std::vector<std::string> SourceLines(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kSourceSizeLimit || ec)
    return {};
  int error = 0;
  const auto bytes = common::ReadRegularFile(file, error);
  return bytes ? common::SplitLines(*bytes) : std::vector<std::string>{};
}

}  // namespace

std::optional<std::string> IncludedName(const std::string& line) {
  std::string_view rest = line;
  std::string_view word = TakeWord(rest);
  if (!IncludeWord(word)) word = TakeWord(rest);
  if (!IncludeWord(word)) return std::nullopt;
  std::string name = Operand(rest);
  if (name.empty()) return std::nullopt;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (std::filesystem::path(name).extension().empty() && name.back() != '.') name += ".ASM";
  return name;
}

std::vector<std::filesystem::path> IncludedFiles(const std::vector<std::filesystem::path>& sources,
                                                 const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> included;
  std::set<std::filesystem::path> read;
  std::vector<std::filesystem::path> pending = sources;
  while (!pending.empty()) {
    const std::filesystem::path source = pending.back();
    pending.pop_back();
    if (source.empty() || !read.insert(source.lexically_normal()).second) continue;
    for (const std::string& line : SourceLines(source)) {
      const auto name = IncludedName(line);
      if (!name) continue;
      const std::filesystem::path file = folder / *name;
      included.push_back(file);
      // The assembler reads a name it does not find as written in any case.
      std::error_code ec;
      const auto found = std::filesystem::exists(file, ec) ? std::nullopt
                                                           : common::FindDataFile(file.parent_path(), file.filename().string());
      pending.push_back(found ? *found : file);
    }
  }
  return included;
}

bool MayInclude(const std::filesystem::path& included, const std::filesystem::path& file) {
  if (common::SameFile(included.string(), file.string())) return true;
  return vb::SameText(included.filename().string(), file.filename().string()) &&
         common::SameFile(included.parent_path().string(), file.parent_path().string());
}

bool AnyMayInclude(const std::vector<std::filesystem::path>& included, const std::filesystem::path& file) {
  return std::any_of(included.begin(), included.end(),
                     [&file](const std::filesystem::path& name) { return MayInclude(name, file); });
}

}  // namespace veldrano::ui
