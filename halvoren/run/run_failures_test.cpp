// Runs that must fail safely: outputs over inputs, hex files of failed runs,
// folders given as files, pipes, interrupted runs, and work or output that a
// source could make unbounded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "common/profile_file.h"
#include "halvoren/run/run_shell.h"
#include "halvoren/run/test_fixture.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kProgram = " processor 16F84A\n nop\n end\n";

struct Trial {
  TempDir dir;
  RecordingMessageBoxes boxes;
  std::string src;
  explicit Trial(const std::string& text = kProgram) { src = dir.Write("T.ASM", text); }
  RunResult Go(const std::string& options) { return RunAssembler("halvoren /q " + options + " " + src, "", boxes); }
  bool Exists(const std::string& name) const { return fs::exists(dir.path / name); }
  std::string Text(const std::string& name) const {
    auto bytes = common::ReadFileBytes(dir.path / name);
    return bytes ? *bytes : std::string();
  }
  // The hidden temporary files of runs.
  std::vector<std::string> Hidden() const {
    std::vector<std::string> names;
    for (const std::string& name : Files())
      if (name[0] == '.') names.push_back(name);
    return names;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(RunFailures, OutputOptionNamingAnInputIsRefusedAndTheSourceKept) {
  // Each output option pointed at the source: by its name, through a
  // symbolic link and through a hard link, one file all three.
  enum class Way { Name, SymbolicLink, HardLink };
  for (const char* option : {"/e=", "/l=", "/x=", "/o="}) {
    for (const Way way : {Way::Name, Way::SymbolicLink, Way::HardLink}) {
      SCOPED_TRACE(std::string(option) + " " + std::to_string(static_cast<int>(way)));
      // An object file is made of a program of sections.
      const std::string program = std::string(option) == "/o=" ? " processor 16F84A\n code\n nop\n end\n" : kProgram;
      Trial r(program);
      std::string target = r.src;
      if (way != Way::Name) {
        target = (r.dir.path / "LINK.ERR").string();
        if (way == Way::SymbolicLink) fs::create_symlink(r.src, target);
        else fs::create_hard_link(r.src, target);
      }
      const RunResult result = r.Go(std::string(option) + target);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.resultText, "Errors Found.");
      EXPECT_EQ(r.boxes.errors,
                std::vector<std::string>{"Output file \"" + target + "\" not written: it is a file the source read."});
      EXPECT_EQ(r.Text("T.ASM"), program);
      EXPECT_FALSE(r.Exists("T.HEX"));
      EXPECT_TRUE(r.Hidden().empty());
    }
  }
  // An output's own name linked to the source, as the user may have left it.
  for (const bool hard : {false, true}) {
    Trial r;
    const fs::path listing = r.dir.path / "T.LST";
    if (hard) fs::create_hard_link(r.src, listing);
    else fs::create_symlink(r.src, listing);
    EXPECT_EQ(r.Go("").resultText, "Errors Found.") << hard;
    EXPECT_EQ(r.boxes.errors,
              std::vector<std::string>{"Output file \"" + listing.string() + "\" not written: it is a file the source read."})
        << hard;
    EXPECT_EQ(r.Text("T.ASM"), kProgram) << hard;
  }
  // The /i file is an input as well.
  Trial r;
  const std::string first = r.dir.Write("FIRST.INC", " nop\n");
  const RunResult result = r.Go("/i=" + first + " /l=" + first);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(r.Text("FIRST.INC"), " nop\n");
}

TEST(RunFailures, OutputsNeverReplaceAnIncludedFile) {
  const std::string inc = "X equ 1\n";
  const struct {
    const char* name;
    const char* option;  // followed by the include's path
    const char* include;
    const char* code;
    const char* firstBox;
  } rows[] = {
      {"listing", "/l=", "DEFS.INC", " nop", "Output file \"%\" not written: it is a file the source read."},
      {"error file", "/e=", "DEFS.INC", " nop", "Output file \"%\" not written: it is a file the source read."},
      {"cross-reference", "/x=", "DEFS.INC", " nop", "Output file \"%\" not written: it is a file the source read."},
      {"object file", "/o=", "DEFS.INC", " code\n nop", "Output file \"%\" not written: it is a file the source read."},
      {"object file of a failed run", "/o=", "DEFS.INC", " code\n movlw UNDEF", ""},
      {"debug file", "", "T.COD", " nop", "Output file \"%\" not written: it is a file the source read."},
      {"case switch", "/c=", "DEFS.INC", " nop", "Error in parameter \"/c=%\"."},
  };
  for (const auto& row : rows) {
    Trial r(std::string(" processor 16F84A\n include \"") + row.include + "\"\n" + row.code + "\n end\n");
    const std::string include = r.dir.Write(row.include, inc);
    const RunResult result = r.Go(*row.option ? row.option + include : std::string());
    EXPECT_EQ(result.exitCode, 1) << row.name;
    EXPECT_EQ(r.Text(row.include), inc) << row.name;
    std::string box = row.firstBox;
    if (const std::size_t at = box.find('%'); at != std::string::npos) box.replace(at, 1, include);
    EXPECT_EQ(r.boxes.errors, box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box}) << row.name;
    EXPECT_FALSE(r.Exists("T.HEX")) << row.name;
    EXPECT_TRUE(r.Hidden().empty()) << row.name;
  }
}

TEST(RunFailures, IncludeNamedLikeAnImageOutputIsNeitherRemovedNorReplaced) {
  const std::string inc = "X equ 1\n";
  const std::string oldImage = ":00000001FF\r\n";
  const struct {
    const char* include;
    const char* options;
    const char* image;  // the image file this run writes, or "" when it is the include
  } rows[] = {
      // Named like the image of another format: the run writes its own.
      {"T.ASC", "", "T.HEX"},
      {"T.HXL", "", "T.HEX"},
      {"T.HXH", "/aINHX32", "T.HEX"},
      {"T.HEX", "/aASCII", "T.ASC"},
      // Named like the image of this run's format: refused.
      {"T.HEX", "", ""},
      {"T.ASC", "/aASCII", ""},
      {"T.HXL", "/aINHX8S", ""},
      {"T.HXH", "/aINHX8S", ""},
  };
  for (const auto& row : rows) {
    const std::string what = std::string(row.include) + " " + row.options;
    Trial r(std::string(" processor 16F84A\n include \"") + row.include + "\"\n movlw X\n end\n");
    const std::string include = r.dir.Write(row.include, inc);
    // Images of an earlier run under the other names go.
    std::vector<std::string> stale;
    for (const char* name : {"T.HEX", "T.HXL", "T.HXH", "T.ASC"})
      if (std::string(name) != row.include) {
        r.dir.Write(name, oldImage);
        stale.push_back(name);
      }
    const RunResult result = r.Go(row.options);
    EXPECT_EQ(r.Text(row.include), inc) << what;
    EXPECT_TRUE(r.Hidden().empty()) << what;
    if (*row.image) {
      EXPECT_EQ(result.exitCode, 0) << what;
      EXPECT_TRUE(r.boxes.errors.empty()) << what;
      EXPECT_NE(r.Text(row.image), oldImage) << what;
      for (const std::string& name : stale)
        EXPECT_EQ(r.Exists(name), name == row.image) << what << ": " << name;
    } else {
      EXPECT_EQ(result.exitCode, 1) << what;
      EXPECT_EQ(r.boxes.errors,
                std::vector<std::string>{"Output file \"" + include + "\" not written: it is a file the source read."})
          << what;
      for (const std::string& name : stale) EXPECT_FALSE(r.Exists(name)) << what << ": " << name;
    }
  }
}

// Runs `body` in a child process. The child's wait status, or nullopt when
// it had not ended within `seconds` (it is killed then). `watch` is called
// while the child runs, with its process number, until it returns true.
std::optional<int> RunInChild(const std::function<int()>& body, double seconds,
                              const std::function<bool(pid_t)>& watch = {}) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool watching = static_cast<bool>(watch);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    if (watching && watch(child)) watching = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(watching ? 1 : 20));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return std::nullopt;
}

bool IsPipe(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST(RunFailures, PipesAreRefusedWithoutWaiting) {
  const struct {
    const char* name;
    const char* source;
    const char* pipe;
    const char* options;
  } rows[] = {
      {"source", nullptr, "T.ASM", ""},
      {"include", " processor 16F84A\n include \"P.INC\"\n end\n", "P.INC", ""},
      {"listing", kProgram, "P.LST", "/l=P.LST"},
  };
  for (const auto& row : rows) {
    Trial r(row.source ? row.source : "");
    if (!row.source) fs::remove(r.src);
    ASSERT_EQ(::mkfifo((r.dir.path / row.pipe).c_str(), 0600), 0);
    const std::string options = *row.options ? "/l=" + (r.dir.path / row.pipe).string() : "";
    const std::optional<int> status = RunInChild([&] { return r.Go(options).exitCode; }, 10);
    ASSERT_TRUE(status) << row.name << ": the run waited on the pipe";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << row.name;
    EXPECT_TRUE(IsPipe(r.dir.path / row.pipe)) << row.name;
    EXPECT_FALSE(r.Exists("T.HEX")) << row.name;
  }
}

// TMPDIR names a folder of the test's own while it lives; the runs in the
// children it starts make their spools there.
struct ScopedTmpdir {
  TempDir dir;
  std::optional<std::string> saved;
  ScopedTmpdir() {
    if (const char* old = std::getenv("TMPDIR")) saved = old;
    ::setenv("TMPDIR", dir.path.c_str(), 1);
  }
  ~ScopedTmpdir() { saved ? ::setenv("TMPDIR", saved->c_str(), 1) : ::unsetenv("TMPDIR"); }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST(RunFailures, InterruptedRunLeavesNoImageAndNoCutFiles) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    Trial r;
    ASSERT_EQ(r.Go("").exitCode, 0);
    const std::string oldListing = r.Text("T.LST"), oldErrors = r.Text("T.ERR");
    ASSERT_TRUE(r.Exists("T.HEX"));
    // A changed source long enough to be stopped while it is assembled.
    std::string big = " processor 18F452\n";
    for (int i = 0; i < 400000; ++i) big += " nop\n";
    r.dir.Write("T.ASM", big + " end\n");
    const ScopedTmpdir tmp;
    // Stopped in the second pass, once its spool is there beside the cut
    // listing.
    const auto running = [&](pid_t child) {
      const std::string spool = "halvoren-cod-" + std::to_string(child) + "-";
      const std::vector<std::string> spools = tmp.Entries();
      if (spools.empty() || spools[0].rfind(spool, 0) != 0) return false;
      const std::string mark = ".T.LST." + std::to_string(child) + ".";
      for (const std::string& name : r.Hidden())
        if (name.rfind(mark, 0) == 0 && ::kill(child, signal) == 0) return true;
      return false;
    };
    const std::optional<int> status = RunInChild([&] { return r.Go("").exitCode; }, 60, running);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << "the run ended before the signal";
    EXPECT_EQ(WTERMSIG(*status), signal);
    EXPECT_FALSE(r.Exists("T.HEX")) << signal;
    EXPECT_EQ(r.Text("T.LST"), oldListing) << signal;
    EXPECT_EQ(r.Text("T.ERR"), oldErrors) << signal;
    if (signal == SIGTERM) {
      EXPECT_EQ(r.Hidden(), std::vector<std::string>{});
      EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(tmp.Entries().size(), 1u);
    }
    // What a killed run left is removed by the next run, its spool at the
    // start of the process.
    r.dir.Write("T.ASM", kProgram);
    const std::optional<int> next = RunInChild([&] { return r.Go("").exitCode; }, 60);
    ASSERT_TRUE(next);
    EXPECT_TRUE(WIFEXITED(*next) && WEXITSTATUS(*next) == 0) << signal;
    EXPECT_EQ(r.Hidden(), std::vector<std::string>{}) << signal;
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{}) << signal;
  }
}

// The identity of the file at `place` (0: none): a file renamed into place
// is a new one.
ino_t FileIdentity(const fs::path& place) {
  struct stat info {};
  return ::stat(place.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A run stopped by SIGTERM at any moment, the last ones most of all, leaves
// every output of its own or none: the listing, error and debug files of the
// run before (the image goes when a run starts), never some of each.
TEST(RunFailures, SignalAtAnyMomentLeavesAllNewOutputsOrNone) {
  Trial r;
  ASSERT_EQ(r.Go("").exitCode, 0);
  r.dir.Write("T.ASM", " processor 16F84A\n movlw 0x5A\n end\n");
  const ScopedTmpdir tmp;
  // How long a whole run takes in a child, and the image it writes.
  const auto start = std::chrono::steady_clock::now();
  const pid_t first = ::fork();
  if (first == 0) ::_exit(r.Go("").exitCode);
  int whole = 0;
  ASSERT_EQ(::waitpid(first, &whole, 0), first);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0);
  const std::string newHex = r.Text("T.HEX");
  ASSERT_NE(newHex.find("5A30"), std::string::npos) << newHex;

  const char* const kept[] = {"T.COD", "T.ERR", "T.LST"};
  constexpr int kMoments = 60;
  int stopped = 0;
  for (int i = 0; i < kMoments; ++i) {
    std::map<std::string, ino_t> before;
    for (const char* name : kept) before[name] = FileIdentity(r.dir.path / name);
    const ino_t hexBefore = FileIdentity(r.dir.path / "T.HEX");
    // Spread over the run, most of them in its last quarter.
    const double share = i < kMoments / 4 ? 0.75 * i / (kMoments / 4) : 0.75 + 0.35 * (i - kMoments / 4) / (kMoments * 3 / 4);
    const auto delay = std::chrono::microseconds(static_cast<long>(runTime.count() * share));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(r.Go("").exitCode);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    SCOPED_TRACE("moment " + std::to_string(i));
    if (WIFSIGNALED(status)) ++stopped;
    int renewed = 0;
    for (const char* name : kept) {
      const ino_t now = FileIdentity(r.dir.path / name);
      ASSERT_NE(now, 0u) << name;
      renewed += now != before[name] ? 1 : 0;
    }
    const ino_t hex = FileIdentity(r.dir.path / "T.HEX");
    if (renewed == 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_TRUE(hex == 0 || hex == hexBefore) << "an image without the files of its run";
    } else {
      EXPECT_EQ(renewed, 3) << "some outputs of the stopped run and some of the run before";
      EXPECT_EQ(r.Text("T.HEX"), newHex);
    }
    EXPECT_EQ(r.Hidden(), std::vector<std::string>{});
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(stopped, 0) << "no run was stopped";
}

TEST(RunFailures, MissingSourceMakesAndEmptiesNoFile) {
  Trial r;
  fs::remove(r.src);
  for (const char* name : {"T.ERR", "T.LST", "T.COD"}) r.dir.Write(name, "old");
  const RunResult result = r.Go("/x");
  EXPECT_EQ(result.resultText, "Assembler Error.");
  EXPECT_EQ(r.boxes.errors, std::vector<std::string>{"DOS Error: File not found."});
  EXPECT_EQ(r.Files(), (std::vector<std::string>{"T.COD", "T.ERR", "T.LST"}));
  for (const char* name : {"T.ERR", "T.LST", "T.COD"}) EXPECT_EQ(r.Text(name), "old") << name;
}

TEST(RunFailures, FailedRunsLeaveNoHexFile) {
  const std::string oldHex = ":00000001FF\r\n";
  const struct {
    const char* name;
    const char* source;
    const char* options;
    const char* resultText;
  } rows[] = {
      {"errors", " processor 16F84A\n movlw UNDEF\n end\n", "", "Errors Found."},
      {"fatal stop", kProgram, "/p16F999", "Assembler Error."},
      {"listing onto a device", kProgram, "/l=/dev/full", "Errors Found."},
      {"object file", " processor 16F84A\n code\n nop\n end\n", "/o", "Assembly Successful."},
  };
  for (const auto& row : rows) {
    Trial r(row.source);
    r.dir.Write("T.HEX", oldHex);
    const RunResult result = r.Go(row.options);
    EXPECT_EQ(result.resultText, row.resultText) << row.name;
    EXPECT_FALSE(r.Exists("T.HEX")) << row.name;
  }
}

TEST(RunFailures, HexFileThatCannotBeWrittenIsErrorsFound) {
  Trial r;
  fs::create_directories(r.dir.path / "T.HEX" / "inside");  // the name is taken by a folder
  const RunResult result = r.Go("");
  EXPECT_EQ(result.resultText, "Errors Found.");
  EXPECT_EQ(result.exitCode, 1);
  ASSERT_EQ(r.boxes.errors.size(), 1u);
  EXPECT_EQ(r.boxes.errors[0], "Output file \"" + (r.dir.path / "T.HEX").string() + "\" not written: it is not a regular file.");
  for (const auto& name : r.Files()) EXPECT_EQ(name.find(".T.HEX."), std::string::npos) << name;

  // A hex file whose name is the source's is never written.
  Trial s;
  s.src = s.dir.Write("T.ASC", kProgram);
  EXPECT_EQ(s.Go("/aASCII").resultText, "Errors Found.");
  EXPECT_EQ(s.Text("T.ASC"), kProgram);
}

// What lies at a path, told without following a link: its kind, and a
// folder's entries or a link's target.
std::string Describe(const fs::path& place) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(place, ec);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(place, ec).string();
  if (fs::is_fifo(status)) return "pipe";
  if (!fs::is_directory(status)) return fs::exists(status) ? "file" : "nothing";
  std::string text = "folder:";
  for (const auto& e : fs::directory_iterator(place)) text += " " + e.path().filename().string();
  return text;
}

TEST(RunFailures, OutputThatIsNotARegularFileIsRefused) {
  const struct {
    const char* name;
    const char* options;
    const char* source;
  } outputs[] = {
      {"T.HEX", "", kProgram},
      {"T.HXH", "/aINHX8S", kProgram},
      {"T.ERR", "", kProgram},
      {"T.LST", "", kProgram},
      {"T.COD", "", kProgram},
      {"T.XRF", "/x", kProgram},
      {"T.O", "/o", " processor 16F84A\n code\n nop\n end\n"},
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } places[] = {
      {"empty folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"folder with a file",
       [](const fs::path& p) {
         fs::create_directory(p);
         std::ofstream(p / "KEEP.TXT") << "mine";
       }},
      {"pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
      {"link to a folder",
       [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "D");
         fs::create_symlink("D", p);
       }},
      {"link to a pipe",
       [](const fs::path& p) {
         ::mkfifo((p.parent_path() / "P").c_str(), 0600);
         fs::create_symlink("P", p);
       }},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
  };
  for (const auto& output : outputs) {
    for (const auto& place : places) {
      const std::string what = std::string(output.name) + " as " + place.what;
      Trial r(output.source);
      const fs::path target = r.dir.path / output.name;
      place.make(target);
      const std::string before = Describe(target);
      const std::optional<int> status = RunInChild([&] { return r.Go(output.options).exitCode; }, 10);
      ASSERT_TRUE(status) << what << ": the run waited";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << what;
      EXPECT_EQ(Describe(target), before) << what;
      // The error file tells it, unless it is the output refused.
      const std::string reason =
          "Output file \"" + target.string() + "\" not written: it is not a regular file.";
      if (std::string(output.name) != "T.ERR") {
        const std::string errors = r.Text("T.ERR");
        const std::size_t at = errors.find(reason);
        ASSERT_NE(at, std::string::npos) << what << "\n" << errors;
        const std::size_t line = errors.rfind('\n', at) + 1;
        EXPECT_EQ(errors.compare(line, 10, "Error[105]"), 0) << what << "\n" << errors;
      }
      // No image from the run, no temporary file left.
      for (const char* image : {"T.HEX", "T.HXL", "T.HXH"})
        if (image != std::string(output.name)) EXPECT_FALSE(r.Exists(image)) << what << ": " << image;
      EXPECT_EQ(r.Hidden(), std::vector<std::string>{}) << what;
    }
  }
}

TEST(RunFailures, EveryOutputIsWrittenThroughALink) {
  constexpr const char* kCode = " processor 16F84A\n code\n nop\n end\n";
  const struct {
    const char* name;
    const char* options;
    const char* source;
    const char* mark;  // in what the run writes there
  } outputs[] = {
      {"T.HEX", "", kProgram, ":00000001FF"},
      {"T.HXL", "/aINHX8S", kProgram, ":00000001FF"},
      {"T.HXH", "/aINHX8S", kProgram, ":00000001FF"},
      {"T.LST", "", kProgram, "SYMBOL TABLE"},
      {"T.ERR", "", " processor 16F84A\n movlw UNDEF\n end\n", "UNDEF"},
      {"T.COD", "", kProgram, "16F84A"},
      {"T.XRF", "/x", kProgram, "__16F84A"},
      {"T.O", "/o", kCode, ".code"},
  };
  const struct {
    const char* what;
    const char* link;  // what the output's name links to, in the folder
    bool old;          // the target holds an earlier output
  } links[] = {
      {"link to a file", "KEEP/OUT", true},
      {"link to a link to a file", "HOP", true},
      {"link to no file yet", "KEEP/OUT", false},
  };
  for (const auto& output : outputs) {
    for (const auto& link : links) {
      const std::string what = std::string(output.name) + " as " + link.what;
      Trial r(output.source);
      fs::create_directory(r.dir.path / "KEEP");
      if (link.old) r.dir.Write("KEEP/OUT", "old");
      fs::create_symlink("KEEP/OUT", r.dir.path / "HOP");
      if (std::string(link.link) != "HOP") fs::remove(r.dir.path / "HOP");
      fs::create_symlink(link.link, r.dir.path / output.name);
      r.Go(output.options);
      EXPECT_EQ(Describe(r.dir.path / output.name), "link to " + std::string(link.link)) << what;
      const std::string written = r.Text("KEEP/OUT");
      EXPECT_NE(written.find(output.mark), std::string::npos) << what << "\n" << written.substr(0, 400);
      EXPECT_EQ(r.Hidden(), std::vector<std::string>{}) << what;
      EXPECT_EQ(Describe(r.dir.path / "KEEP"), "folder: OUT") << what;
    }
  }
  // The image of a failed run goes from behind its link; the link stays.
  Trial failed(" processor 16F84A\n movlw UNDEF\n end\n");
  fs::create_directory(failed.dir.path / "KEEP");
  failed.dir.Write("KEEP/OUT", ":00000001FF\r\n");
  fs::create_symlink("KEEP/OUT", failed.dir.path / "T.HEX");
  EXPECT_EQ(failed.Go("").resultText, "Errors Found.");
  EXPECT_EQ(Describe(failed.dir.path / "T.HEX"), "link to KEEP/OUT");
  EXPECT_EQ(Describe(failed.dir.path / "KEEP"), "folder:");
  // A link that names itself is no output: the run fails and the link stays.
  for (const char* name : {"T.HEX", "T.COD", "T.LST"}) {
    Trial looped(kProgram);
    fs::create_symlink(name, looped.dir.path / name);
    EXPECT_NE(looped.Go("").exitCode, 0) << name;
    EXPECT_EQ(Describe(looped.dir.path / name), std::string("link to ") + name) << name;
    EXPECT_EQ(looped.Hidden(), std::vector<std::string>{}) << name;
  }
}

TEST(RunFailures, FolderGivenAsAFileCannotBeOpened) {
  Trial r(" processor 16F84A\n include \"SUB.INC\"\n end\n");
  fs::create_directories(r.dir.path / "SUB.INC");
  const RunResult result = r.Go("");
  EXPECT_EQ(result.resultText, "Errors Found.");
  EXPECT_NE(r.Text("T.ERR").find("Error[105]"), std::string::npos);
  EXPECT_NE(r.Text("T.ERR").find("Cannot open file (Include File \"SUB.INC\")"), std::string::npos);

  Trial s;
  fs::create_directories(s.dir.path / "D.ASM");
  const RunResult folder = RunAssembler("halvoren /q " + (s.dir.path / "D.ASM").string(), "", s.boxes);
  EXPECT_EQ(folder.resultText, "Assembler Error.");
  EXPECT_EQ(s.boxes.errors.at(0), "DOS Error: Access denied.");
}

// The expansion limit stops the run with its reason in the error file and
// the listing too, not only in the box.
TEST(RunFailures, TheExpansionLimitLeavesItsReasonInTheErrorAndListingFiles) {
  Trial t(" processor 16F84A\nm macro\nn set 1\n m\n m\n m\n endm\n m\n end\n");
  EXPECT_EQ(t.Go("").resultText, "Assembler Error.");
  const std::string reason = "more than 1000000 lines from macros and WHILE loops";
  EXPECT_NE(t.Text("T.ERR").find("Error[137]"), std::string::npos) << t.Text("T.ERR");
  EXPECT_NE(t.Text("T.ERR").find(reason), std::string::npos) << t.Text("T.ERR");
  EXPECT_NE(t.Text("T.LST").find(reason), std::string::npos);
}

TEST(RunFailures, RunawayWorkIsBounded) {
  // Three calls per level: 3^16 expansions within the depth limit.
  Trial macro(" processor 16F84A\nm macro\nn set 1\n m\n m\n m\n endm\n m\n end\n");
  const RunResult expansion = macro.Go("/l-");
  EXPECT_EQ(expansion.resultText, "Assembler Error.");
  ASSERT_EQ(macro.boxes.errors.size(), 1u);
  EXPECT_EQ(macro.boxes.errors[0], "Expansion limit exceeded: more than 1000000 lines from macros and WHILE loops.");

  // RES in an object-mode code section is capped as FILL is; outside a
  // section the largest count only moves the location counter.
  for (const char* options : {"/o", ""}) {
    Trial res(" processor 16F84A\n code\n res 0x7FFFFFFF\n end\n");
    const RunResult result = res.Go(std::string("/l- ") + options);
    EXPECT_EQ(result.resultText, "Errors Found.") << options;  // the words pass the device's memory
  }

  // One line's diagnostics of one number: written up to a limit, then one
  // line saying the rest are not shown; all counted. (3000 words on a device
  // of 1024: each word a message, those past the end a warning as well.)
  Trial fill(" processor 16F84A\n fill 0xFFFF, d'3000'\n end\n");
  fill.Go("");
  const std::vector<std::string> errLines = common::SplitLines(fill.Text("T.ERR"));
  ASSERT_EQ(errLines.size(), 42u);
  EXPECT_EQ(std::count_if(errLines.begin(), errLines.end(),
                          [](const std::string& line) { return line.ends_with("(more at this line are not shown)"); }),
            2);
  EXPECT_NE(fill.Text("T.LST").find("Messages :  3000 reported"), std::string::npos);
  EXPECT_NE(fill.Text("T.LST").find("Warnings :  1976 reported"), std::string::npos);

}

// Forms that would place words without end stop at the first end they
// meet: code past the last address, as the first pass goes on from address
// 0 there, or more words written in a pass than twice the addresses, which
// an ORG back in a loop or in a macro that calls itself reaches, a FILL
// 64K words a line. That the test ends is its point: unbounded, these run
// for minutes.
TEST(RunFailures, EndlessPlacingStopsAtItsFirstEnd) {
  const struct {
    const char* device;
    const char* body;
    const char* stop;  // the line of the Error that ends the run, from " : " on
    const char* box;   // none: "Errors Found."
  } cases[] = {
      {"16F84A", "m macro\n org 0\n m\n fill 0, 0x10000\n m\n endm\n m\n",
       "Address wrapped around 0 (FILL stopped at the last address after 0 of 65536 words)", ""},
      {"16F84A", "m macro\n nop\n m\n m\n m\n endm\n m\n", "Address wrapped around 0", ""},
      {"16F84A", "i set 0\n while i < 0xFF\nj set 0\n while j < 0xFF\n org 0\n fill 0, 0x10000\nj set j + 1\n endw\n"
                 "i set i + 1\n endw\n",
       "Overwriting previous address contents (more than 131072 words written in one pass)",
       "Overwrite limit exceeded: more than 131072 words written in one pass."},
      {"16F84A", "m macro\n org 0\n m\n dw 1, 2, 3\n m\n endm\n m\n",
       "Overwriting previous address contents (more than 131072 words written in one pass)",
       "Overwrite limit exceeded: more than 131072 words written in one pass."},
      {"18F452", "m macro\n org 0\n m\n fill 0, 0x200000\n m\n endm\n m\n",
       "Overwriting previous address contents (more than 33554432 bytes written in one pass)",
       "Overwrite limit exceeded: more than 33554432 bytes written in one pass."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Trial trial(std::string(" processor ") + c.device + "\n" + c.body + " end\n");
    const RunResult result = trial.Go("/l-");
    EXPECT_EQ(result.resultText, *c.box ? "Assembler Error." : "Errors Found.");
    EXPECT_EQ(trial.boxes.errors, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    const std::vector<std::string> lines = common::SplitLines(trial.Text("T.ERR"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(lines.back().find(" : ") + 3), c.stop);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("(END)"); }), 0);
  }
}

// The runaway forms of the assembler's help stop as fast with an object
// file as without, with the same error: a macro that calls itself, with a
// SET or an ORG in it (in object mode each ORG opens a section of its own),
// three WHILE loops inside each other, and an ORG back in a loop. That the
// test ends is its point: with sections looked up one by one, the ORG form
// ran for minutes.
TEST(RunFailures, RunawayFormsStopWithTheSameErrorWithAnObjectFile) {
  const struct {
    const char* body;
    const char* stop;  // the last Error line, from " : " on
    const char* objectStop = nullptr;  // with an object file, when not the same
  } cases[] = {
      {"m macro\nn set 1\n m\n m\n m\n endm\n m\n",
       "Macros nested too deep (more than 1000000 lines from macros and WHILE loops)"},
      // Its sections pass what an object file holds first.
      {"m macro\n org 0x100\n m\n m\n m\n endm\n m\n",
       "Macros nested too deep (more than 1000000 lines from macros and WHILE loops)",
       "Code too fragmented (more than 32767 sections in the object file)"},
      {"a set 0\n while a < 0xFF\nb set 0\n while b < 0xFF\nc set 0\n while c < 0xFF\nc set c + 1\n endw\n"
       "b set b + 1\n endw\na set a + 1\n endw\n",
       "WHILEs nested too deep (more than 1000000 lines from macros and WHILE loops)"},
      {"i set 0\n while i < 3\n org 0\n fill 0, 0x10000\ni set i + 1\n endw\n",
       "Overwriting previous address contents (more than 131072 words written in one pass)"},
  };
  for (const auto& c : cases)
    for (const char* options : {"/l-", "/l- /o"}) {
      SCOPED_TRACE(std::string(options) + "\n" + c.body);
      Trial trial(std::string(" processor 16F84A\n") + c.body + " end\n");
      EXPECT_EQ(trial.Go(options).resultText, "Assembler Error.");
      const std::vector<std::string> lines = common::SplitLines(trial.Text("T.ERR"));
      ASSERT_FALSE(lines.empty());
      const bool object = std::string_view(options).ends_with("/o");
      EXPECT_EQ(lines.back().substr(lines.back().find(" : ") + 3),
                object && c.objectStop ? c.objectStop : c.stop);
      EXPECT_FALSE(trial.Exists("T.HEX"));
      EXPECT_FALSE(trial.Exists("T.O"));
    }
}

// Section numbers are 16-bit in the object file: an ORG in nested WHILE
// loops that opens more sections than that stops the run with its reason,
// and no object file is left; as many as fit make one.
TEST(RunFailures, MoreSectionsThanTheObjectFileHoldsStopTheRun) {
  const auto source = [](const std::string& outer) {
    return " processor 16F84A\ni set 0\n while i < " + outer +
           "\nj set 0\n while j < 0x80\n org 0x10\nj set j + 1\n endw\ni set i + 1\n endw\n end\n";
  };
  {
    Trial trial(source("0x100"));  // 32768 sections
    EXPECT_EQ(trial.Go("/l- /o").resultText, "Assembler Error.");
    const std::vector<std::string> lines = common::SplitLines(trial.Text("T.ERR"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 10), "Error[119]");
    EXPECT_EQ(lines.back().substr(lines.back().find(" : ") + 3),
              "Code too fragmented (more than 32767 sections in the object file)");
    EXPECT_FALSE(trial.Exists("T.O"));
  }
  {
    Trial trial(source("0xFF"));  // 32640 sections
    EXPECT_NE(trial.Go("/l- /o").resultText, "Assembler Error.");
    const std::string object = trial.Text("T.O");
    ASSERT_GE(object.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(object[2]) | static_cast<unsigned char>(object[3]) << 8, 32640);
  }
}

// A count that uses a symbol defined later takes another value in the first
// pass: here its FILL passes the last address there, not in the second. The
// first pass then ends quietly at the expansion limit, before the label
// `after`, and the second, which gets to the limit itself, first says that
// `after` is undefined. Left open: the run's one error should be the
// limit's, Error[141], as when no FILL came before.
TEST(RunFailures, DISABLED_ALimitAfterAnEndMetInTheFirstPassOnlyIsTheOneError) {
  const std::string loops =
      "a set 0\n while a < 0xFF\nbb set 0\n while bb < 0xFF\ncc set 0\n while cc < 0xFF\ncc set cc + 1\n endw\n"
      "bb set bb + 1\n endw\na set a + 1\n endw\nafter nop\n end\n";
  Trial trial(" processor 16F84A\n org 0xFFF0\n fill 0, 0x20 - n\nn equ 0x18\n goto after\n" + loops);
  EXPECT_EQ(trial.Go("/l-").resultText, "Assembler Error.");
  std::vector<std::string> errors;
  for (const std::string& line : common::SplitLines(trial.Text("T.ERR")))
    if (line.starts_with("Error[")) errors.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(errors, std::vector<std::string>{"Error[141]"}) << trial.Text("T.ERR");
}

// The error file and the listing stop at the output limit as they are
// written, whatever a line expands to: a long source of lines past the
// device's memory, each with its diagnostics, and a macro that calls itself
// twice at each level. What was written before stays.
TEST(RunFailures, OutputsStopAtTheLimitAsTheyAreWritten) {
  std::string nops = " processor 16F84A\n";
  for (int i = 0; i < 100000; ++i) nops += " nop\n";
  const struct {
    std::string source;
    std::uint64_t limit;
  } cases[] = {
      {nops + " end\n", 100000},
      {" processor 16F84A\nm macro\n nop\n m\n m\n endm\n m\n end\n", 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    Trial trial(c.source);
    Assembler a(trial.boxes);
    a.outputs.SetLimit(c.limit);
    EXPECT_LT(GuardedAssembly(a, "halvoren /q " + trial.src, ""), 0);
    EXPECT_EQ(trial.boxes.errors, std::vector<std::string>{"Output limit exceeded: the output files would grow beyond " +
                                                           std::to_string(c.limit) + " bytes."});
    const std::size_t written = trial.Text("T.ERR").size() + trial.Text("T.LST").size();
    EXPECT_LE(written, c.limit);
    EXPECT_GT(written, c.limit - 1000);
    EXPECT_FALSE(trial.Exists("T.HEX"));
    EXPECT_FALSE(trial.Exists("T.COD"));
  }
}

// A directive that runs past the last address stops there with one error
// saying how far it ran; loops that give an error on every pass write it a
// bounded number of times. Each error file stays far under a megabyte.
TEST(RunFailures, DirectivesPastTheLastAddressAndLoopsOfErrorsWriteBoundedErrorFiles) {
  const struct {
    const char* source;
    const char* options;
    std::vector<std::string> stopped;  // the Error[117] lines, from " : " on
  } cases[] = {
      {" fill 0xFFFF, 0x7FFFFFFF\n res 0x7FFFFFFF\n end\n", "",
       {"Address wrapped around 0 (FILL stopped at the last address after 65536 of 2147483647 words)"}},
      {" fill (nop), 0x20001\n end\n", "",
       {"Address wrapped around 0 (FILL stopped at the last address after 65536 of 131073 words)"}},
      {" org 0xFFFE\n res 3\n end\n", "",
       {"Address wrapped around 0 (RES stopped at the last address after 2 of 3 words)"}},
      {" org 0xFFFF\n nop\n fill 0x3FFF, 5\n end\n", "",
       {"Address wrapped around 0 (FILL stopped at the last address after 0 of 5 words)"}},
      {" code\n res 0x7FFFFFFF\n end\n", "/o",
       {"Address wrapped around 0 (RES stopped at the last address after 65536 of 2147483647 words)"}},
      {"i set 0\n while i < d'150'\nj set 0\n while j < d'150'\n if j > 1\n movlw nothing + i\n"
       " else\n messg \"inner\"\n endif\nj set j + 1\n endw\ni set i + 1\n endw\n end\n",
       "/l-", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Trial trial(std::string(" processor 16F84A\n") + c.source);
    trial.Go(c.options);
    const std::string err = trial.Text("T.ERR");
    EXPECT_LT(err.size() + trial.Text("T.LST").size(), 1000000u);
    std::vector<std::string> stopped;
    for (const std::string& line : common::SplitLines(err))
      if (line.starts_with("Error[117]")) stopped.push_back(line.substr(line.find(" : ") + 3));
    EXPECT_EQ(stopped, c.stopped);
  }
}

// Code that passes the core's last address ends the run at that line with
// one Error[117]: nothing goes on from address 0 over what is there, the
// lines after it are not read, and a label after it used before it gives no
// error of its own. So does a FILL that meets the end, however often a
// macro repeats it.
TEST(RunFailures, CodePastTheLastAddressEndsTheRunWithOneError) {
  std::string nops;
  for (int i = 0; i < 300; ++i) nops += " nop\n";
  const struct {
    const char* device;
    std::string body;
    int errorLine;  // of the one error, in the source
  } cases[] = {
      {"16F84A", " org 0\n fill 0, 0x10000\n" + nops, 4},
      {"16F84A", " org 0xFFFE\n goto far\n nop\n nop\nfar nop\n", 5},
      {"16F84A", " org 0xFFFE\n dw 1, 2, 3, 4\n" + nops, 3},
      {"16F84A", " org 0xFFFE\nm macro\n nop\n endm\n m\n m\n m\n" + nops, 4},
      {"16F84A", " org 0\nm macro\n m\n fill 0, 0x10000\n m\n endm\n m\n", 5},
      {"18F452", " org 0\n nop\n org 0xFFFFFE\n nop\n nop\n" + nops, 6},
      {"18F452", " org 0xFFFFFE\n goto 0\n" + nops, 3},
      // every core, data forms, written by hand: tabs, lower case, comments
      {"12F508", "\torg\t0xFFFE\n\tdt\t\"abc\"\t; table\n" + nops, 3},
      {"12F675", " ORG H'FFFD'\n DB 1, 2, 3, 4, 5, 6, 7\n" + nops, 3},
      {"16F877A", " org 0xFFFE\n da \"abcdef\"\n" + nops, 3},
      {"16F877A", " org 0FFFEh\n data 1, 'a', B'101'\n" + nops, 3},
      {"18F452", " org 0xFFFFFC\n db 1, 2, 3, 4, 5\n" + nops, 3},
      // inside an IF, a WHILE and a macro being recorded: nothing is said of the lines not read
      {"16F84A", " if 1\n org 0xFFFF\n nop\n nop\n endif\n", 5},
      {"16F84A", " org 0xFFFE\ni set 0\n while i < 5\n dw i\ni set i + 1\n endw\n", 5},
      {"16F84A", " org 0xFFFF\n nop\n nop\nn macro\n nop\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    Trial trial(std::string(" processor ") + c.device + "\n" + c.body + " ; the rest\n end\n");
    const RunResult result = trial.Go("");
    EXPECT_EQ(result.resultText, "Errors Found.");
    EXPECT_EQ(result.exitCode, 1);
    std::vector<std::string> errors;
    for (const std::string& line : common::SplitLines(trial.Text("T.ERR")))
      if (line.starts_with("Error[") && !line.starts_with("Error[137]")) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << trial.Text("T.ERR");
    EXPECT_TRUE(errors[0].starts_with("Error[117]   " + trial.src + " " + std::to_string(c.errorLine) + " : "))
        << errors[0];
    const std::string listing = trial.Text("T.LST");
    EXPECT_EQ(listing.find("; the rest"), std::string::npos);
    EXPECT_EQ(trial.Text("T.ERR").find("Expected"), std::string::npos);
    EXPECT_NE(listing.find("Errors   :"), std::string::npos);
    EXPECT_FALSE(trial.Exists("T.HEX"));
    EXPECT_LT(trial.Text("T.ERR").size() + listing.size(), 1000000u);
  }
}

// On the 18 series a word begun on the last byte (after a RES of one byte)
// has its second byte past the last address: the same one Error[117] at its
// line, and no byte beyond 0xFFFFFF in the HEX file.
TEST(RunFailures, AWordWhoseSecondByteIsPastTheLastAddressEndsTheRun) {
  for (const char* word : {" nop\n", " dw 0x1234\n", " fill 0x1234, 2\n"}) {
    SCOPED_TRACE(word);
    Trial trial(std::string(" processor 18F452\n org 0xFFFFFE\n res 1\n") + word + " end\n");
    const RunResult result = trial.Go("");
    EXPECT_EQ(result.exitCode, 1);
    std::vector<std::string> errors;
    for (const std::string& line : common::SplitLines(trial.Text("T.ERR")))
      if (line.starts_with("Error[")) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << trial.Text("T.ERR");
    EXPECT_TRUE(errors[0].starts_with("Error[117]   " + trial.src + " 4 : ")) << errors[0];
    EXPECT_FALSE(trial.Exists("T.HEX")) << trial.Text("T.HEX");
  }
}

// A FILL of a two-word instruction assembles it once for each word of its
// count: where it stops at the last address, it says how much of its count
// it used, not the bytes it wrote.
TEST(RunFailures, AFillOfATwoWordInstructionStoppedAtTheEndCountsWhatItUsed) {
  const struct {
    const char* body;
    const char* stop;  // the Error[117] line, from " : " on
  } cases[] = {
      {" org 0xFFFFFC\n fill (goto 0), 4\n",
       "Address wrapped around 0 (FILL stopped at the last address after 2 of 4 bytes)"},
      {" org 0xFFFFF8\n fill (call 0), 8\n",
       "Address wrapped around 0 (FILL stopped at the last address after 4 of 8 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Trial trial(std::string(" processor 18F452\n") + c.body + " end\n");
    EXPECT_EQ(trial.Go("/l-").exitCode, 1);
    std::vector<std::string> errors;
    for (const std::string& line : common::SplitLines(trial.Text("T.ERR")))
      if (line.starts_with("Error[")) errors.push_back(line.substr(line.find(" : ") + 3));
    EXPECT_EQ(errors, std::vector<std::string>{c.stop});
  }
}

// In an object's initialised-data section a data byte takes one data
// address: a list that passes the last one ends the run at its line with
// one Error[117], as a RES there does, and the refused byte is not listed.
TEST(RunFailures, DataPastTheLastAddressOfAnInitialisedSectionEndsTheRun) {
  const struct {
    const char* device;
    const char* body;
    const char* lastListed;  // the listing line of the list that meets the end, up to its source
  } cases[] = {
      {"16F84A", "d idata 0xFFFF\n db 1\n db 2\n", "       "},
      {"16F84A", "d idata 0xFFFE\n dw 0x0102\n db 3\n", "       "},
      {"18F452", "d idata 0xFFFFFC\n db 1, 2\n db 3, 4, 5\n", "FFFFFE 03 04 "},
      {"18F452", "d idata 0xFFFFFC\n dw 0x0102\n dw 0x0304, 0x0506\n", "FFFFFE 04 03 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Trial trial(std::string(" processor ") + c.device + "\n" + c.body + " ; the rest\n end\n");
    EXPECT_EQ(trial.Go("/o").exitCode, 1);
    std::vector<std::string> errors;
    for (const std::string& line : common::SplitLines(trial.Text("T.ERR")))
      if (line.starts_with("Error[")) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << trial.Text("T.ERR");
    EXPECT_TRUE(errors[0].starts_with("Error[117]   " + trial.src + " 4 : ")) << errors[0];
    const std::string listing = trial.Text("T.LST");
    EXPECT_EQ(listing.find("; the rest"), std::string::npos) << listing;
    const std::size_t source = listing.find("00004 ");
    ASSERT_NE(source, std::string::npos) << listing;
    const std::size_t start = listing.rfind('\n', source) + 1;
    EXPECT_EQ(TrimBlanks(listing.substr(start, source - start)), TrimBlanks(c.lastListed)) << listing;
  }
}

// The listing does not show the word refused at the end as placed at
// address 0, where the first nop stays.
TEST(RunFailures, TheListingShowsNoWordAtAddressZeroForCodePastTheLastAddress) {
  Trial trial(" processor 16F84A\n org 0\n nop\n org 0xFFFE\n nop\n nop\n movlw 5\n end\n");
  EXPECT_EQ(trial.Go("").exitCode, 1);
  const std::string listing = trial.Text("T.LST");
  const std::size_t refused = listing.find("movlw 5");
  ASSERT_NE(refused, std::string::npos) << listing;
  const std::size_t start = listing.rfind('\n', refused) + 1;
  const std::string line = listing.substr(start, refused - start);
  EXPECT_FALSE(line.starts_with("0000 ")) << line;
  EXPECT_EQ(line.find("3005"), std::string::npos) << line;
}

// An error in a macro's body is a cause of its own at each line that calls
// the macro, each written; calls from one line of a loop are bounded.
TEST(RunFailures, AnErrorInAMacroIsWrittenForEachLineThatCallsIt) {
  const std::string macro = " processor 16F84A\nm macro a\n movlw a\n endm\n";
  std::string calls;
  for (int i = 0; i < 25; ++i) calls += " m undefined" + std::to_string(i) + "\n";
  const struct {
    std::string body;
    std::size_t written, moreNotShown;
  } cases[] = {
      {calls, 25, 0},
      {"i set 0\n while i < d'25'\n m undefined\ni set i + 1\n endw\n", 21, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Trial trial(macro + c.body + " end\n");
    trial.Go("/l-");
    const std::vector<std::string> lines = common::SplitLines(trial.Text("T.ERR"));
    EXPECT_EQ(lines.size(), c.written);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.ends_with("(more at this line are not shown)"); }),
              c.moreNotShown);
    if (c.moreNotShown == 0) EXPECT_TRUE(lines.back().ends_with("(undefined24)")) << lines.back();
  }
}

}  // namespace
}  // namespace halvoren
