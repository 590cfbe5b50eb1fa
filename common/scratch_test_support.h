#pragma once
// Scratch files for tests: a fresh folder of this process alone (test runs of
// two build trees may share the temporary folder), and whole-file writes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace common::testing {

// "<temporary folder>/veldrano_<name>_<process id>", emptied first.
inline std::filesystem::path ScratchFolder(const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("veldrano_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Writes `bytes` as the whole file, making its folder first.
inline void WriteText(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

}  // namespace common::testing
