// Temporaries and the ending signals: what a process made is removed when a
// signal ends it, however many there are, whichever thread the signal finds,
// and when a second signal follows the first.
#include "halvoren/output/temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST(TemporariesTest, ASecondSignalFindsTheProcessEnding) {
  Folder f;
  auto endedBySignal = [](int status) {
    return WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT);
  };
  EXPECT_EXIT(
      {
        // A folder of many files, so that its removal is still going on when
        // the second signal comes.
        MakeTemporary([&] {
          fs::create_directory(f.path / "spool");
          for (int i = 0; i < 2000; ++i) MakeFile(f.path / "spool" / std::to_string(i));
          return (f.path / "spool").string();
        });
        for (int i = 0; i < kMany; ++i) MakeFileTemporary(f.path, i);
        SignalSelf(SIGTERM, SIGINT);
      },
      endedBySignal, "");
  EXPECT_EQ(f.Entries(), std::vector<std::string>{});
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

}  // namespace
}  // namespace halvoren
