/*
 * Replaces a file's contents by writing a temporary file in the same folder, flushing it and
 * renaming it over the target, so a reader opening the path finds either the old bytes or the new
 * ones. Links are resolved first, because renaming onto a link would replace the link itself.
 * Flush, close and rename must keep this order, and a failure before the rename succeeds removes
 * the temporary file.
 */
#include "common/atomic_write.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace common {
namespace {

namespace fs = std::filesystem;

// Links are followed at most this often (as the system does for a path).
constexpr int kMaxLinkHops = 40;

mode_t ModeFor(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) return info.st_mode & 07777;
  // The mask can only be read by setting one, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The rename itself reaches the disk with its folder.
void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ResolveLinks(fs::path& file) {
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::is_symlink(status)) return true;  // a file, or nothing yet
    const fs::path next = fs::read_symlink(file, ec);
    if (ec) return false;
    // A relative link counts from the folder that holds the link, not from the working folder.
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  return false;  // a loop of links
}

int CreateFileBeside(const fs::path& target, std::string& name, const std::string& tag) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string pattern = (dir / ("." + target.filename().string() + "." + tag + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return -1;
  // mkstemp creates the file with mode 0600, so the bits must be set here explicitly.
  if (::fchmod(fd, ModeFor(target)) != 0) {
    ::close(fd);
    ::unlink(buffer.data());
    return -1;
  }
  name = buffer.data();
  return fd;
}

bool WriteFileAtomically(const fs::path& file, const std::string& bytes) {
  fs::path target = file;
  if (!ResolveLinks(target)) return false;
  std::string name;
  const int fd = CreateFileBeside(target, name);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // A close can still report a failed write, so its result counts too.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(name.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return false;
  }
  SyncFolder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  return true;
}

}  // namespace common
