// Times the Compile command on a generated error-free program and prints
// source lines per second (not a test). The figure is the median of five
// full compiles, every pass and the post-passes, of a program that fits the
// device: the default, 1,600 lines on the 16F877A, takes about 6,400 of its
// 8,192 words. A program that does not fit is refused once the size watch
// sees it, so its time says nothing of the passes: the run then prints the
// refusal and exits with 1.
//   compile_benchmark [--data <program folder>] [--device <name>] [--gaps] [lines]
// With --gaps it prints, for the longest stretches of the compile, how long
// it went without letting window events run or without asking about Stop.
// With --write <file> it only writes the program, for a Build all from the
// shell (compile_project, then halvoren).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_compile.h"
#include "common/atomic_write.h"
#include "common/program_folder.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

// A program without errors: the declarations once, then blocks that mix the
// dialect's everyday statements, each block with labels of its own; every
// tenth block calls a subroutine of its own.
std::vector<std::string> GeneratedProgram(long lineCount) {
  std::vector<std::string> lines = {
      "' generated benchmark program",
      "DIM a AS BYTE", "DIM nb AS BYTE", "DIM i AS BYTE", "DIM wd AS WORD", 
      "DIM t(8) AS BYTE", "DIM flag AS BIT",
  };
  const std::vector<std::string> block = {
      "' block #: count down, sort into classes",
      "' ------------------------------------------------------------",
      "' a starts at five and is raised once when it is over three;",
      "' nb collects the bits of the loop counter, then a counts down",
      "' to zero and nb picks the class of the block.",
      "' ------------------------------------------------------------",
      "a = .5",
      "nb = a + .3",
      "IF a > .3 THEN",
      "  INC a",
      "END IF",
      "' mask of the first eight: each pass sets the bits of i in nb,",
      "' so nb ends with the bits of one to eight, fifteen in all;",
      "' the loop counter i is left at nine.",
      "FOR i = .1 TO .8",
      "  nb = nb IOR i",
      "NEXT",
      "' count a down to zero",
      "DO",
      "  DEC a",
      "LOOP UNTIL a = .0",
      "' the class of the block",
      "SELECT CASE nb",
      "CASE IS = .1",
      "  a = .2",
      "CASE ELSE",
      "  flag = .1",
      "END SELECT",
      "' the class is set",
      "' ------------------------------------------------------------",
      "",
      "",
      "' sums: the word total takes nb; the table keeps a when a is",
      "' not below nb, at the index the loop left behind.",
      "' The label of the block ends it.",
      "wd = wd + nb",
      "IF a < nb THEN GOTO skip#",
      "t(i) = a",
      "skip#:",
      "",
  };
  std::vector<std::string> subs;
  for (long k = 0; static_cast<long>(lines.size() + subs.size()) < lineCount; ++k) {
    for (std::string line : block) {
      const std::size_t at = line.find('#');
      if (at != std::string::npos) line.replace(at, 1, std::to_string(k));
      lines.push_back(line);
    }
    if (k % 10 == 9) {
      const std::string name = "work" + std::to_string(k);
      lines.push_back("CALL " + name);
      subs.insert(subs.end(), {name + ":", "  a = nb + .1", "  wd = wd + a", "RETURN"});
    }
  }
  lines.push_back("done:");
  lines.push_back("GOTO done");
  lines.insert(lines.end(), subs.begin(), subs.end());
  return lines;
}

using Clock = std::chrono::steady_clock;

// The longest time between two calls of each kind, with the caption shown
// when the stretch ended.
class GapProgress final : public ProgressSink {
 public:
  struct Gap {
    double ms = 0;
    std::string caption;
  };
  void Report(long, long, const std::string& caption) override { caption_ = caption; }
  void ProcessEvents() override { Note(lastEvents_, events_); }
  bool Aborted() const override {
    Note(lastLook_, looks_);
    return false;
  }
  void Print() const {
    const auto print = [](const char* what, std::vector<Gap> gaps) {
      std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.ms > b.ms; });
      std::cout << "longest stretches without " << what << ":\n";
      for (std::size_t i = 0; i < gaps.size() && i < 5; ++i) std::cout << "  " << gaps[i].ms << " ms before \"" << gaps[i].caption << "\"\n";
    };
    print("window events", events_);
    print("a look at Stop", looks_);
  }

 private:
  void Note(Clock::time_point& last, std::vector<Gap>& gaps) const {
    const auto now = Clock::now();
    gaps.push_back({std::chrono::duration<double, std::milli>(now - last).count(), caption_});
    last = now;
  }
  std::string caption_;
  mutable Clock::time_point lastEvents_ = Clock::now(), lastLook_ = Clock::now();
  mutable std::vector<Gap> events_, looks_;
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  long lineCount = 1600;
  std::filesystem::path writeTo;
  std::string device = "16F877A";
  bool gaps = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else if (arg == "--write" && i + 1 < argc) writeTo = argv[++i];
    else if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else if (arg == "--gaps") gaps = true;
    else lineCount = std::stol(arg);
  }
  if (!writeTo.empty()) {
    // The program alone, for a Build all from the shell.
    std::string text;
    for (const std::string& line : GeneratedProgram(lineCount)) text += line + "\r\n";
    return common::WriteFileAtomically(writeTo, text) ? 0 : 1;
  }
  const auto folder = std::filesystem::temp_directory_path() / ("veldrano_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<std::string> program = GeneratedProgram(lineCount);
  GapProgress gapProgress;

  // Five compiles, each on a compiler of its own; the median time counts.
  std::vector<double> times;
  CompileResult result;
  std::size_t generatedLines = 0;
  for (int k = 0; k < (gaps ? 1 : 5); ++k) {
    BenchCompile bench(device, folder / "bench.MPT", program, programFolder, gaps ? &gapProgress : nullptr);
    const auto start = std::chrono::steady_clock::now();
    result = bench.Run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    generatedLines = bench.asmText.Count();
    // The closing total line counts as one error.
    if (result.outcome != CompileOutcome::Completed || result.errorCount > 1) {
      for (std::size_t i = 0; i < bench.diagnostics.lines.size() && i < 5; ++i)
        std::cerr << bench.diagnostics.lines[i] << "\n";
      std::cerr << "refused: the time is not that of a full compile; give fewer lines\n";
      break;
    }
  }
  std::filesystem::remove_all(folder);
  std::sort(times.begin(), times.end());
  const double ms = times[times.size() / 2];

  std::cout << program.size() << " source lines on " << device << ", " << generatedLines << " generated lines, "
            << (result.outcome == CompileOutcome::Completed ? "completed" : "stopped") << ", errors "
            << result.errorCount << ", messages " << result.messageCount << ": median of " << times.size() << " "
            << ms << " ms, " << static_cast<long>(static_cast<double>(program.size()) * 1000.0 / ms) << " lines/s\n";
  if (gaps) gapProgress.Print();
  return result.outcome == CompileOutcome::Completed && result.errorCount <= 1 ? 0 : 1;
}
