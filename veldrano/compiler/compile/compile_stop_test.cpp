// Stop at any moment of a compile: every look at Stop that finds the build
// stopped ends it there, from the first step to the last check, with no
// totals and nothing for the assembler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace veldrano::compiler {
namespace {

using Lines = std::vector<std::string>;
using testing::CompileFixture;

// Blocks with arrays, loops, jumps and calls: work for every pass.
Lines LongProgram(int blocks) {
  Lines program = {"DIM a AS BYTE", "DIM i AS BYTE", "DIM wd AS WORD", "DIM t(8) AS BYTE"};
  Lines subs;
  for (int k = 0; k < blocks; ++k) {
    const std::string n = std::to_string(k);
    program.insert(program.end(), {"a = .5", "FOR i = .1 TO .7", "  t(i) = a", "NEXT", "wd = wd + a",
                                   "IF a < .3 THEN GOTO skip" + n, "a = t(i)", "skip" + n + ":", "CALL work" + n});
    subs.insert(subs.end(), {"work" + n + ":", "  wd = wd + .1", "RETURN"});
  }
  program.insert(program.end(), {"fin:", "GOTO fin"});
  program.insert(program.end(), subs.begin(), subs.end());
  return program;
}

// Counts the looks at Stop (calls of Aborted); stops the build at look `stopAt`.
class StopAtLook final : public ProgressSink {
 public:
  explicit StopAtLook(long stopAt) : stopAt_(stopAt) {}
  void Report(long, long, const std::string& caption) override { captions.push_back(caption); }
  void ProcessEvents() override {}
  bool Aborted() const override {
    ++looks;
    if (looks == stopAt_) captionAtStop = captions.empty() ? "" : captions.back();
    return stopAt_ > 0 && looks >= stopAt_;
  }
  mutable long looks = 0;
  mutable std::string captionAtStop;
  std::vector<std::string> captions;

 private:
  long stopAt_;
};

struct StopRun {
  CompileResult result;
  Lines diagnostics;
  long looks = 0;
  std::string captionAtStop;
};

StopRun CompileStoppingAt(const std::string& device, const Lines& program, long stopAt) {
  CompileFixture f(program, -1, device);
  StopAtLook sink(stopAt);
  Compiler compiler(*f.model, CompilerIo{f.asmText, f.diagnostics, sink, f.messages, f.document, f.clock,
                                         f.observer, f.windows, VELDRANO_DATA_DIR});
  StopRun run;
  run.result = CompileProject(compiler);
  run.diagnostics = f.diagnostics.lines;
  run.looks = sink.looks;
  run.captionAtStop = sink.captionAtStop;
  return run;
}

TEST(CompileStop, EveryLookStopsTheBuildThere) {
  const Lines program = LongProgram(60);
  for (const std::string device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const StopRun whole = CompileStoppingAt(device, program, 0);
    ASSERT_EQ(whole.result.outcome, CompileOutcome::Completed);
    ASSERT_EQ(whole.result.errorCount, 1) << whole.diagnostics.front();
    ASSERT_GT(whole.looks, 100);

    // Looks spread over the whole compile, its first and its last among them.
    std::vector<long> stops = {1, whole.looks};
    for (long k = 1; k < 40; ++k) stops.push_back(whole.looks * k / 40);
    std::vector<std::string> stepsStopped;
    for (long stopAt : stops) {
      SCOPED_TRACE(stopAt);
      const StopRun stopped = CompileStoppingAt(device, program, stopAt);
      EXPECT_EQ(stopped.result.outcome, CompileOutcome::Stopped);
      EXPECT_EQ(stopped.result.reason, StopReason::Aborted);
      // The step that found the build stopped ends; the next look stops the build.
      EXPECT_LE(stopped.looks, stopAt + 2);
      EXPECT_TRUE(std::none_of(stopped.diagnostics.begin(), stopped.diagnostics.end(), [](const std::string& l) {
        return l.rfind("Total errors", 0) == 0;
      }));
      if (std::find(stepsStopped.begin(), stepsStopped.end(), stopped.captionAtStop) == stepsStopped.end())
        stepsStopped.push_back(stopped.captionAtStop);
    }
    // The stops fell into the compile passes and the passes over the program.
    EXPECT_NE(std::find(stepsStopped.begin(), stepsStopped.end(), "Compilation in progress"), stepsStopped.end());
    EXPECT_NE(std::find(stepsStopped.begin(), stepsStopped.end(), "Change bank for registers GPR and SFR"),
              stepsStopped.end());
  }
}

}  // namespace
}  // namespace veldrano::compiler
