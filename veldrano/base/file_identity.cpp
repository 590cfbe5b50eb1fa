/*
 * Fingerprints files by content so that FilesOnDisk can tell a real change from a mere touch.
 * Remember stores a fingerprint under a normalised path, and ChangedOnDisk takes a fresh one and
 * compares the two.
 */
#include "veldrano/base/file_identity.h"

#include <array>
#include <fstream>

namespace veldrano {

FileIdentity IdentityOf(const std::filesystem::path& path) {
  FileIdentity identity;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return identity;
  std::ifstream in(path, std::ios::binary);
  if (!in) return identity;
  // FNV-1a, 64 bits.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  std::uintmax_t size = 0;
  std::array<char, 65536> chunk;
  // The last read usually comes up short and fails, so gcount decides: 70000 bytes arrive as 65536
  // and then 4464.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    const auto count = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < count; ++i) {
      // Without the cast, a signed char above 0x7F would flip the upper hash bits too.
      hash ^= static_cast<unsigned char>(chunk[i]);
      hash *= 0x100000001b3ULL;
    }
    size += count;
  }
  if (in.bad()) return identity;
  identity.exists = true;
  identity.size = size;
  identity.hash = hash;
  identity.modified = std::filesystem::last_write_time(path, error);
  return identity;
}

std::string FilesOnDisk::Key(const std::filesystem::path& path) {
  std::error_code error;
  // Relative and dotted spellings share one key; symbolic links are not resolved.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal().string();
}

void FilesOnDisk::Remember(const std::filesystem::path& path) {
  if (!path.empty()) known_[Key(path)] = IdentityOf(path);
}

void FilesOnDisk::Forget(const std::filesystem::path& path) { known_.erase(Key(path)); }

// Rereads the whole file and leaves the stored identity alone, so a change is reported until
// Remember or Forget is called.
bool FilesOnDisk::ChangedOnDisk(const std::filesystem::path& path) const {
  const auto found = known_.find(Key(path));
  return found != known_.end() && !found->second.SameContents(IdentityOf(path));
}

}  // namespace veldrano
