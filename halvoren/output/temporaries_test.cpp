// Temporaries and the ending signals: what a process made is removed when a
// signal ends it, however many there are, whichever thread the signal finds,
// and when a second signal follows the first; a child made by fork starts
// clean and removes only its own; spools of killed runs go at the next start.
#include "halvoren/output/temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace halvoren {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    char pattern[] = "/tmp/htemp_XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    return names;
  }
};

std::string MakeFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
  if (fd < 0) return {};
  ::close(fd);
  return file.string();
}

Temporary MakeFileTemporary(const fs::path& folder, int n) {
  return MakeTemporary([&] { return MakeFile(folder / ("t" + std::to_string(n))); });
}

// Sends the signals to the process and waits for its end.
[[noreturn]] void SignalSelf(int first, int second = 0) {
  ::kill(::getpid(), first);
  if (second) ::kill(::getpid(), second);
  for (;;) ::pause();
}

constexpr int kMany = 100;  // more than a table of 64 would hold

TEST(TemporariesTest, ASignalRemovesEveryTemporaryHoweverMany) {
  Folder f;
  std::vector<Temporary> made;
  for (int i = 0; i < kMany; ++i) made.push_back(MakeFileTemporary(f.path, i));
  for (const Temporary& t : made) EXPECT_GE(t.slot, 0) << t.path << " was not recorded";
  for (Temporary& t : made) {
    fs::remove(t.path);
    ForgetTemporary(t);
  }

  EXPECT_EXIT(
      {
        for (int i = 0; i < kMany; ++i) MakeFileTemporary(f.path, i);
        SignalSelf(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(f.Entries(), std::vector<std::string>{});
}

TEST(TemporariesTest, TwoSignalsEndTheProcessWithTheFirst) {
  // Each second signal has a lower number than the first: taken by number,
  // it would win.
  const int pairs[][2] = {{SIGTERM, SIGINT}, {SIGINT, SIGHUP}};
  for (const auto& pair : pairs) {
    Folder f;
    EXPECT_EXIT(
        {
          // A folder of many files, so that its removal is still going on
          // when the second signal comes.
          MakeTemporary([&] {
            fs::create_directory(f.path / "spool");
            for (int i = 0; i < 2000; ++i) MakeFile(f.path / "spool" / std::to_string(i));
            return (f.path / "spool").string();
          });
          for (int i = 0; i < kMany; ++i) MakeFileTemporary(f.path, i);
          SignalSelf(pair[0], pair[1]);
        },
        ::testing::KilledBySignal(pair[0]), "")
        << pair[0] << " then " << pair[1];
    EXPECT_EQ(f.Entries(), std::vector<std::string>{});
  }
}

TEST(TemporariesTest, ASignalWhileATemporaryIsMadeWaitsForItsRecord) {
  Folder f;
  EXPECT_EXIT(
      {
        MakeFileTemporary(f.path, 0);
        // A thread started later, as a window toolkit starts its own.
        std::thread([] {
          for (;;) ::pause();
        }).detach();
        MakeTemporary([&] {
          const std::string made = MakeFile(f.path / "t1");
          ::kill(::getpid(), SIGTERM);
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          return made;
        });
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(f.Entries(), std::vector<std::string>{});
}

TEST(TemporariesTest, AFileOfATemporaryOpenedDuringTheCleanUpIsNotMadeAgain) {
  Folder f;
  EXPECT_EXIT(
      {
        const Temporary file = MakeFileTemporary(f.path, 0);
        const fs::path spool = f.path / "spool";
        MakeTemporary([&] { return fs::create_directory(spool) ? spool.string() : std::string(); });
        ::kill(::getpid(), SIGTERM);
        // The writer goes on meanwhile: it reopens its file and makes spool
        // files, as a run does.
        for (int i = 0;; ++i) {
          if (std::FILE* out = OpenTemporaryFile(file.path, "wb")) std::fclose(out);
          if (std::FILE* out = OpenTemporaryFile(spool / std::to_string(i % 8), "w+b")) std::fclose(out);
        }
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(f.Entries(), std::vector<std::string>{});
}

// The number of threads of the calling process.
int ThreadCount() {
  int count = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) count += e.is_directory() ? 1 : 0;
  return count;
}

// The signal has its default action and is not blocked.
bool AtDefault(int s) {
  struct sigaction now {};
  sigset_t blocked;
  return ::sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_DFL &&
         ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, s);
}

int WaitStatus(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(TemporariesTest, AForkedChildStartsCleanAndRemovesOnlyItsOwn) {
  Folder f;
  Temporary parents = MakeFileTemporary(f.path, 0);
  ASSERT_GE(parents.slot, 0);

  // What a program run by the child would inherit: one thread, the signals
  // at their default action and not blocked.
  pid_t child = ::fork();
  if (child == 0) {
    const bool clean = ThreadCount() == 1 && AtDefault(SIGTERM) && AtDefault(SIGINT) && AtDefault(SIGHUP) &&
                       AtDefault(SIGXFSZ);
    ::_exit(clean ? 0 : 1);
  }
  int status = WaitStatus(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child had a thread or a handler added";

  // A child that makes a temporary of its own and is ended: its own goes,
  // the parent's stays.
  child = ::fork();
  if (child == 0) {
    MakeFileTemporary(f.path, 1);
    SignalSelf(SIGTERM);
  }
  status = WaitStatus(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(f.Entries(), std::vector<std::string>{"t0"});

  fs::remove(parents.path);
  ForgetTemporary(parents);
}

TEST(TemporariesTest, SpoolsOfEndedRunsAreRemoved) {
  Folder tmp;
  const char* saved = std::getenv("TMPDIR");
  const std::string restore = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path.c_str(), 1);
  // A process number that has ended.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  WaitStatus(ended);
  const std::string dead = std::to_string(ended), alive = std::to_string(::getpid());
  const struct {
    std::string name;
    bool folder;
    bool stays;
  } rows[] = {
      {"halvoren-cod-" + dead + "-a1B2c3", true, false},
      {"halvoren-obj-" + dead + "-a1B2c3", true, false},
      {"halvoren-cod-" + alive + "-a1B2c3", true, true},  // a run still going
      {"halvoren-cod-a1B2c3", true, true},                 // no process number
      {"halvoren-cod-" + dead + "-abc", true, true},       // not a spool's name
      {"halvoren-cod-" + dead + "x-a1B2c3", true, true},
      {"halvoren-lst-" + dead + "-a1B2c3", true, true},
      {"halvoren-obj-" + dead + "-d4E5f6", false, true},  // a file
  };
  for (const auto& row : rows) {
    if (row.folder) {
      fs::create_directory(tmp.path / row.name);
      MakeFile(tmp.path / row.name / "__file.lst");
    } else {
      MakeFile(tmp.path / row.name);
    }
  }
  RemoveSpoolsOfEndedRuns();
  for (const auto& row : rows) EXPECT_EQ(fs::exists(tmp.path / row.name), row.stays) << row.name;

  // The spool a run makes carries its process number.
  {
    TemporaryFolder spool;
    ASSERT_TRUE(spool.Make(Spool::DebugTables));
    EXPECT_EQ(spool.path().filename().string().rfind("halvoren-cod-" + alive + "-", 0), 0u) << spool.path();
  }
  saved ? ::setenv("TMPDIR", restore.c_str(), 1) : ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace halvoren
