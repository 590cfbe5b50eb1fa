/*
 * Opens first and judges the type on the open descriptor, so the file that was checked is the very
 * one then read to its end.
 */
#include "common/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, int& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno ? errno : ENOENT;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  // The size is only a hint for the allocation: the loop reads until read returns 0, so a file
  // that grows meanwhile is still taken to its end.
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = EIO;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  error = 0;
  return bytes;
}

}  // namespace common
