#pragma once
// Scratch files for tests: a fresh folder of this process alone (test runs of
// two build trees may share the temporary folder), and whole-file writes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace common::testing {

// The scratch folders this process made, removed when it ends; a forked
// child that exits leaves its parent's folders alone.
struct ScratchFolders {
  pid_t owner = ::getpid();
  std::vector<std::filesystem::path> made;
  ~ScratchFolders() {
    if (::getpid() != owner) return;
    std::error_code ec;
    for (const auto& folder : made) std::filesystem::remove_all(folder, ec);
  }
};

inline ScratchFolders& MadeScratchFolders() {
  static ScratchFolders folders;
  return folders;
}

// "<temporary folder>/veldrano_<name>_<process id>", emptied first, and gone
// when the process ends.
inline std::filesystem::path ScratchFolder(const std::string& name) {
  ScratchFolders& made = MadeScratchFolders();
  const auto folder =
      std::filesystem::temp_directory_path() / ("veldrano_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  made.made.push_back(folder);
  return folder;
}

// Writes `bytes` as the whole file, making its folder first.
inline void WriteText(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

}  // namespace common::testing
