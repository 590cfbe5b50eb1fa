#pragma once
// One Compile command of the benchmarks: the source in memory for a device at
// 4 MHz, the project file in a folder of the caller's, the windows and the
// messages in memory and the system clock.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

struct BenchCompile {
  // `sink` (when given) takes the progress reports in place of `progress`.
  BenchCompile(const std::string& device, const std::filesystem::path& projectFile, std::vector<std::string> source,
               const std::filesystem::path& programFolder, ProgressSink* sink = nullptr)
      : document(std::move(source)) {
    SetProjectDefaults(model);
    model.DeviceName = device;
    model.OscillatorHz = "4000000";
    model.ProjectPath = projectFile.string();
    compiler = std::make_unique<Compiler>(model, CompilerIo{asmText, diagnostics, sink ? *sink : progress, messages,
                                                            document, clock, observer, windows, programFolder});
  }

  CompileResult Run() { return CompileProject(*compiler); }

  ProjectModel model;
  MemoryLineBuffer asmText;
  MemoryDiagnostics diagnostics;
  MemoryProgress progress;
  MemoryMessageBox messages;
  MemorySourceDocument document;
  SystemClock clock;
  NullProjectObserver observer;
  CompileWindows windows;
  std::unique_ptr<Compiler> compiler;
};


// Runs `run` in a child process, so that the peak resident size is the run's
// own: what it returned (a plain record) and the child's usage, or nullopt
// when the child did not finish.
template <class Result, class Run>
std::optional<std::pair<Result, rusage>> RunInChild(Run run) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const Result result = run();
    const bool written = ::write(pipeEnds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  Result result;
  const bool read = ::read(pipeEnds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!read) return std::nullopt;
  return std::pair{result, usage};
}

}  // namespace veldrano::compiler
