#pragma once
// What a folder holds, file by file: its bytes, or a checksum of them, and
// the files that differ between two looks.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common/profile_file.h"

namespace veldrano::ui::testing {

// Every file of the folder with its bytes.
inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = common::ReadFileBytes(entry.path()).value_or("<unreadable>");
  return files;
}

// A checksum of every file of the folder.
inline std::map<std::string, std::uint64_t> Checksums(const std::filesystem::path& folder) {
  std::map<std::string, std::uint64_t> sums;
  for (const auto& [name, bytes] : FolderBytes(folder)) {
    std::uint64_t sum = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : bytes) sum = (sum ^ c) * 1099511628211ull;
    sums[name] = sum;
  }
  return sums;
}

// The files whose checksum differs between two looks at the folder.
inline std::set<std::string> Written(const std::map<std::string, std::uint64_t>& before,
                                     const std::map<std::string, std::uint64_t>& after) {
  std::set<std::string> written;
  for (const auto& [name, sum] : after)
    if (!before.contains(name) || before.at(name) != sum) written.insert(name);
  for (const auto& [name, sum] : before)
    if (!after.contains(name)) written.insert(name + " (removed)");
  return written;
}

}  // namespace veldrano::ui::testing
