#include "halvoren/output/temporaries.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace halvoren {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The name of the thread that takes them (while it waits they are not
// blocked in it).
constexpr const char* kSignalThreadName = "ending-signals";

// The recorded temporaries. Made once and never freed, so that a signal
// during the program's exit still finds them.
struct Table {
  std::mutex lock;
  std::vector<std::string> paths;  // an empty entry is a free place
};
Table& Temporaries() {
  static Table* table = new Table;
  return *table;
}

bool LeftAtDefault(int s) {
  struct sigaction old {};
  return ::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL;
}

// Waits for the first ending signal, removes every temporary and ends the
// process with that signal. The table stays locked: no temporary is made or
// forgotten while the process ends.
[[noreturn]] void TakeSignals(sigset_t waited) {
  ::pthread_setname_np(::pthread_self(), kSignalThreadName);
  int signal = 0;
  while (::sigwait(&waited, &signal) != 0) {
  }
  Table& table = Temporaries();
  table.lock.lock();
  for (const std::string& path : table.paths) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the signal ends the process
}

int Record(const std::string& path) {
  std::vector<std::string>& paths = Temporaries().paths;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (paths[i].empty()) {
      paths[i] = path;
      return static_cast<int>(i);
    }
  paths.push_back(path);
  return static_cast<int>(paths.size() - 1);
}

// The signals the waiting thread takes.
sigset_t waited;

// A child made by fork has the signals blocked but not the waiting thread:
// it gets its own. The table is held across the fork, so the child's copy is
// whole.
void HoldTableForFork() { Temporaries().lock.lock(); }
void ReleaseTableInParent() { Temporaries().lock.unlock(); }
void ReleaseTableInChild() {
  Temporaries().lock.unlock();
  std::thread(TakeSignals, waited).detach();
}

}  // namespace

void StartSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigemptyset(&waited);
    for (int s : kEndingSignals)
      if (LeftAtDefault(s)) sigaddset(&waited, s);
    // Blocked here, and so in every thread started from here on (the waiting
    // one too, as sigwait needs).
    ::pthread_sigmask(SIG_BLOCK, &waited, nullptr);
    std::thread(TakeSignals, waited).detach();
    ::pthread_atfork(HoldTableForFork, ReleaseTableInParent, ReleaseTableInChild);
    // A write past the file-size limit then fails (EFBIG) and the writer
    // reports it, as on a full disk.
    if (LeftAtDefault(SIGXFSZ)) std::signal(SIGXFSZ, SIG_IGN);
  });
}

Temporary MakeTemporary(const std::function<std::string()>& make) {
  StartSignalCleanup();
  Table& table = Temporaries();
  std::lock_guard<std::mutex> held(table.lock);
  Temporary t;
  t.path = make();
  if (t.path.empty()) return t;
  try {
    t.slot = Record(t.path);
  } catch (...) {
    // Not recorded: it does not stay.
    std::error_code ignored;
    std::filesystem::remove_all(t.path, ignored);
    throw;
  }
  return t;
}

void ForgetTemporary(Temporary& t) {
  if (t.slot >= 0) {
    Table& table = Temporaries();
    std::lock_guard<std::mutex> held(table.lock);
    table.paths[static_cast<std::size_t>(t.slot)].clear();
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
