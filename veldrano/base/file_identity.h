#pragma once
// What a file on disk was when the program last read or wrote it, so that a
// later write can tell whether another program changed it meanwhile.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace veldrano {

struct FileIdentity {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  std::uint64_t hash = 0;  // of the bytes
  // The same file contents; a touch that changes only the time is no change.
  bool SameContents(const FileIdentity& other) const {
    return exists == other.exists && size == other.size && hash == other.hash;
  }
};

// The file as it is now; a file that cannot be read counts as missing.
FileIdentity IdentityOf(const std::filesystem::path& path);

// The identities of the files the program read or wrote, by path.
class FilesOnDisk {
 public:
  // The file as it is now on disk is the one the program holds.
  void Remember(const std::filesystem::path& path);
  void Forget(const std::filesystem::path& path);
  // Another program changed, replaced or removed the file since it was
  // remembered; false for a file never remembered.
  bool ChangedOnDisk(const std::filesystem::path& path) const;

 private:
  static std::string Key(const std::filesystem::path& path);
  std::map<std::string, FileIdentity> known_;
};

}  // namespace veldrano
