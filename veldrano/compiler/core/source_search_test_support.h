// A search of the compiler's own sources (tests aside), line by line with
// comments cut, for a pattern that only the listed places may hold.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace veldrano::compiler::testing {

struct AllowedLine {
  const char* file;      // under veldrano/compiler
  const char* fragment;  // a text of the line
  const char* why;       // what the line does with it
};

struct SourceSearch {
  std::vector<std::string> found;        // "file:line: text" of each place not allowed
  std::set<const AllowedLine*> used;     // the allowed entries that matched a line

  std::string Listed() const {
    std::ostringstream list;
    for (const std::string& place : found) list << place << "\n";
    return list.str();
  }
};

inline bool IsTestSource(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.find("_test") != std::string::npos || name.find("test_support") != std::string::npos;
}

// Every line of the compiler's sources that matches `pattern`, less those an
// entry of `allowed` names and the files of `skipped` (the one place the
// pattern belongs).
inline SourceSearch SearchCompilerSources(const std::regex& pattern, std::span<const AllowedLine> allowed,
                                          const std::set<std::string>& skipped = {}) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(VELDRANO_SOURCE_DIR) / "veldrano" / "compiler";
  SourceSearch search;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || IsTestSource(path)) continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    const std::string file = fs::relative(path, root).generic_string();
    if (skipped.contains(file)) continue;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string code = line.substr(0, line.find("//"));
      if (!std::regex_search(code, pattern)) continue;
      const AllowedLine* match = nullptr;
      for (const AllowedLine& a : allowed)
        if (file == a.file && code.find(a.fragment) != std::string::npos) match = &a;
      if (match) search.used.insert(match);
      else search.found.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
  }
  return search;
}

}  // namespace veldrano::compiler::testing
