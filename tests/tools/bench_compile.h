#pragma once
// One Compile command of the benchmarks: the source in memory for a device at
// 4 MHz, the project file in a folder of the caller's, the windows and the
// messages in memory and the system clock.
#include <filesystem>
#include <memory>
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

}  // namespace veldrano::compiler
