#include "halvoren/output/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace halvoren {
namespace {

// The table the handler reads: fixed slots, each with a complete path once
// it is marked used.
struct Slot {
  std::atomic<bool> claimed{false};  // taken by a temporary
  std::atomic<bool> used{false};     // its path is complete
  char path[4096] = {};
};
std::array<Slot, 64> slots;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The entries of an open folder go (spool folders hold no folders).
void RemoveEntries(int dir) {
  alignas(dirent64) char buffer[4096];
  for (ssize_t n; (n = ::getdents64(dir, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        ::unlinkat(dir, entry->d_name, 0);
      at += entry->d_reclen;
    }
  }
}

// Removes a file or a folder with its files, with calls a signal handler may
// make.
void RemovePath(const char* path) {
  if (::unlink(path) == 0 || errno != EISDIR) return;
  const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir < 0) return;
  // Entries removed while the folder is read may hide others: it is read
  // again while it is not empty.
  for (int round = 0; round < 4 && ::rmdir(path) != 0 && errno == ENOTEMPTY; ++round) {
    ::lseek(dir, 0, SEEK_SET);
    RemoveEntries(dir);
  }
  ::close(dir);
}

extern "C" void RemoveTemporariesAndDie(int signal) {
  for (Slot& s : slots)
    if (s.used.load()) RemovePath(s.path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Only where the program left the default in place.
void CatchSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto leftAtDefault = [](int s) {
      struct sigaction old {};
      return ::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL;
    };
    for (int s : kEndingSignals) {
      if (!leftAtDefault(s)) continue;
      struct sigaction now {};
      now.sa_handler = RemoveTemporariesAndDie;
      sigemptyset(&now.sa_mask);
      ::sigaction(s, &now, nullptr);
    }
    // A write past the file-size limit then fails (EFBIG) and the writer
    // reports it, as on a full disk.
    if (leftAtDefault(SIGXFSZ)) std::signal(SIGXFSZ, SIG_IGN);
  });
}

int Hold(const std::string& path) {
  if (path.size() >= sizeof(Slot::path)) return -1;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    if (s.claimed.exchange(true)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.used.store(true);
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

Temporary MakeTemporary(const std::function<std::string()>& make) {
  CatchSignals();
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int s : kEndingSignals) sigaddset(&ending, s);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before);
  Temporary t;
  t.path = make();
  if (!t.path.empty()) t.slot = Hold(t.path);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return t;
}

void ForgetTemporary(Temporary& t) {
  if (t.slot >= 0) {
    Slot& s = slots[static_cast<std::size_t>(t.slot)];
    s.used.store(false);
    s.claimed.store(false);
  }
  t.slot = -1;
  t.path.clear();
}

bool TemporaryFolder::Make(const char* prefix) {
  if (!empty()) return true;
  held_ = MakeTemporary([prefix] {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return std::string();
    std::string pattern = (folder / (std::string(prefix) + "-XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
  });
  return !empty();
}

void TemporaryFolder::Remove() {
  if (empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(held_.path, ignored);
  ForgetTemporary(held_);
}

}  // namespace halvoren
