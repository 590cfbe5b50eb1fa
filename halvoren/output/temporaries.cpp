#include "halvoren/output/temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/ended_process.h"

namespace halvoren {
namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGINT, SIGHUP};
// The name of the thread that takes them.
constexpr const char* kSignalThreadName = "ending-signals";

constexpr std::array<const char*, 2> kSpoolPrefixes = {"halvoren-cod", "halvoren-obj"};

// The recorded temporaries, each with the process that made it (a child
// made by fork holds a copy of its parent's). Made once and never freed, so
// that a signal during the program's exit still finds them.
struct Table {
  std::mutex lock;
  struct Entry {
    std::string path;  // empty: a free place
    pid_t maker = 0;
  };
  std::vector<Entry> entries;
};
Table& Temporaries() {
  static Table* table = new Table;
  return *table;
}

// Whether this thread holds the table for EndingSignalsHeld: it then makes
// and forgets temporaries without taking the lock again.
thread_local bool holdsTable = false;

// The table's lock, unless this thread holds it already.
class TableLock {
 public:
  TableLock() : own_(!holdsTable) {
    if (own_) Temporaries().lock.lock();
  }
  ~TableLock() {
    if (own_) Temporaries().lock.unlock();
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  bool own_;
};

// What the handler and the fork handlers use. `taker` is the process whose
// thread takes the ending signals (none in a child made by fork until it
// sets up its own); `first` the first ending signal; the pipe wakes the thread.
std::atomic<pid_t> taker{0};
std::atomic<int> first{0};
int wakeRead = -1, wakeWrite = -1;
// Which signals have the handler, and whether SIGXFSZ is ignored here.
std::array<bool, kEndingSignals.size()> handled{};
bool fileSizeIgnored = false;

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

bool LeftAtDefault(int s) {
  struct sigaction old {};
  return ::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL;
}

void SetAction(int s, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(s, &action, nullptr);
}
void SetDefault(int s) { SetAction(s, SIG_DFL); }

void OnEndingSignal(int s) {
  const int savedErrno = errno;
  if (::getpid() != taker.load()) {
    // A child made by fork, before the fork handler reset the signals.
    SetDefault(s);
    ::raise(s);  // taken when the handler returns
  } else if (int none = 0; first.compare_exchange_strong(none, s)) {
    const char byte = 1;
    while (::write(wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  errno = savedErrno;
}

// Waits for the first ending signal, removes this process's temporaries and
// ends the process with that signal. The table stays locked: no temporary is
// made or forgotten while the process ends.
[[noreturn]] void TakeSignals(int wake) {
  ::pthread_setname_np(::pthread_self(), kSignalThreadName);
  char byte = 0;
  while (::read(wake, &byte, 1) != 1) {
  }
  const int signal = first.load();
  Table& table = Temporaries();
  table.lock.lock();
  const pid_t self = ::getpid();
  for (const Table::Entry& e : table.entries) {
    std::error_code ignored;
    if (!e.path.empty() && e.maker == self) fs::remove_all(e.path, ignored);
  }
  SetDefault(signal);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the signal ends the process
}

int Record(const std::string& path) {
  std::vector<Table::Entry>& entries = Temporaries().entries;
  const pid_t self = ::getpid();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].path.empty()) {
      entries[i] = {path, self};
      return static_cast<int>(i);
    }
  entries.push_back({path, self});
  return static_cast<int>(entries.size() - 1);
}

// The table is held across a fork, so that the child's copy is whole. The
// child gets no thread (only what is safe between fork and exec runs here):
// its signals go back to their default action and its set-up is undone.
void HoldTableForFork() {
  if (!holdsTable) Temporaries().lock.lock();
}
void ReleaseTableInParent() {
  if (!holdsTable) Temporaries().lock.unlock();
}
void ReleaseTableInChild() {
  holdsTable = false;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
    if (handled[i]) SetDefault(kEndingSignals[i]);
  handled = {};
  if (fileSizeIgnored) SetDefault(SIGXFSZ);
  fileSizeIgnored = false;
  taker.store(0);
  first.store(0);
  if (wakeRead >= 0) {
    ::close(wakeRead);
    ::close(wakeWrite);
  }
  wakeRead = wakeWrite = -1;
  Temporaries().lock.unlock();
}

// The set-up of StartSignalCleanup, with the table held; false when this
// process has it already.
bool SetUpInThisProcess() {
  const pid_t self = ::getpid();
  if (taker.load() == self) return false;
  static std::once_flag forkHandlers;
  std::call_once(forkHandlers, [] { ::pthread_atfork(HoldTableForFork, ReleaseTableInParent, ReleaseTableInChild); });
  int ends[2];
  // Without the pipe or the thread the signals keep their default action.
  if (::pipe2(ends, O_CLOEXEC) != 0) return true;
  try {
    std::thread(TakeSignals, ends[0]).detach();
  } catch (...) {
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
  }
  wakeRead = ends[0];
  wakeWrite = ends[1];
  taker.store(self);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESTART;
  // While one ending signal is noted, the others wait.
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
    if (LeftAtDefault(kEndingSignals[i])) handled[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
  // A write past the file-size limit then fails (EFBIG) and the writer
  // reports it, as on a full disk.
  if (LeftAtDefault(SIGXFSZ)) {
    SetAction(SIGXFSZ, SIG_IGN);
    fileSizeIgnored = true;
  }
  return true;
}

}  // namespace

void StartSignalCleanup() {
  bool started = false;
  {
    const TableLock held;
    started = SetUpInThisProcess();
  }
  if (started) RemoveSpoolsOfEndedRuns();
}

Temporary MakeTemporary(const std::function<std::string()>& make) {
  StartSignalCleanup();
  const TableLock held;
  Temporary t;
  t.path = make();
  if (t.path.empty()) return t;
  try {
    t.slot = Record(t.path);
  } catch (...) {
    // Not recorded: it does not stay.
    std::error_code ignored;
    fs::remove_all(t.path, ignored);
    throw;
  }
  return t;
}

namespace {

// ForgetTemporary with the table held.
void Forget(Temporary& t) {
  if (t.slot >= 0) Temporaries().entries[static_cast<std::size_t>(t.slot)].path.clear();
  t.slot = -1;
  t.path.clear();
}

}  // namespace

void ForgetTemporary(Temporary& t) {
  if (t.slot < 0) {
    Forget(t);
    return;
  }
  const TableLock held;
  Forget(t);
}

std::FILE* OpenTemporaryFile(const std::filesystem::path& path, const char* mode) {
  const TableLock held;
  return std::fopen(path.c_str(), mode);
}

EndingSignalsHeld::EndingSignalsHeld() {
  if (holdsTable) return;
  Temporaries().lock.lock();
  holdsTable = true;
  held_ = true;
}
EndingSignalsHeld::~EndingSignalsHeld() {
  // A child made by fork meanwhile no longer holds it.
  if (!held_ || !holdsTable) return;
  holdsTable = false;
  Temporaries().lock.unlock();
}

const char* SpoolPrefix(Spool kind) { return kSpoolPrefixes[static_cast<std::size_t>(kind)]; }

void RemoveSpoolsOfEndedRuns() {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* prefix : kSpoolPrefixes) {
      const std::string start = std::string(prefix) + "-";
      if (name.rfind(start, 0) != 0) continue;
      const std::string rest = name.substr(start.size());  // "<pid>-XXXXXX"
      const std::size_t dash = rest.find('-');
      if (dash == std::string::npos || rest.size() - dash - 1 != 6) continue;
      const std::optional<pid_t> pid = common::LeadingProcessNumber(rest, '-');
      std::error_code ignored;
      if (pid && common::ProcessEnded(*pid) && fs::is_directory(it->symlink_status(ignored)))
        fs::remove_all(it->path(), ignored);
    }
  }
}

bool TemporaryFolder::Make(Spool kind) {
  if (!empty()) return true;
  held_ = MakeTemporary([kind] {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) return std::string();
    std::string pattern =
        (folder / (std::string(SpoolPrefix(kind)) + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
  });
  return !empty();
}

void TemporaryFolder::Remove() {
  if (empty()) return;
  // Not while the ending signals' thread removes it too: of two removals of
  // one folder at once, each may stop at what the other took first.
  const TableLock held;
  std::error_code ignored;
  fs::remove_all(held_.path, ignored);
  Forget(held_);
}

}  // namespace halvoren
