// Times the Compile command on a generated 10,000-line program (not a test):
//   compile_benchmark [--data <program folder>] [lines]
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/core/compiler_state.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

std::vector<std::string> GeneratedProgram(long lineCount) {
  const std::vector<std::string> pattern = {
      "' block of statements",       "DIM counter AS BYTE",        "FOR i = .1 TO .10",
      "  counter = counter + .1",    "  IF counter > .5 THEN",     "    PRINT \"value, high\" , counter",
      "  END IF",                    "NEXT",                       "PAUSE 100",
      "ON LCD",                      "SUB worker",                 "  total = total + counter",
      "END SUB",                     "x = DIMMER",                 "",
  };
  std::vector<std::string> lines = {"' generated benchmark program", "' second comment line"};
  for (long i = 0; static_cast<long>(lines.size()) < lineCount; ++i) {
    std::string line = pattern[static_cast<std::size_t>(i) % pattern.size()];
    if (line == "SUB worker") line += std::to_string(i);  // handler names are unique
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  long lineCount = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else lineCount = std::stol(arg);
  }
  const auto folder = std::filesystem::temp_directory_path() / ("veldrano_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  ProjectModel model;
  SetProjectDefaults(model);
  model.DeviceName = "16F877A";
  model.OscillatorHz = "4000000";
  model.ProjectPath = (folder / "bench.MPT").string();
  MemoryLineBuffer asmText;
  MemoryDiagnostics diagnostics;
  MemoryProgress progress;
  MemoryMessageBox messages;
  MemorySourceDocument document(GeneratedProgram(lineCount));
  SystemClock clock;
  NullProjectObserver observer;
  CompileWindows windows;
  Compiler compiler(model, CompilerIo{asmText, diagnostics, progress, messages, document, clock, observer, windows,
                                      programFolder});

  const auto start = std::chrono::steady_clock::now();
  const CompileResult result = CompileProject(compiler);
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(folder);

  std::cout << document.lines.size() << " source lines, " << asmText.Count() << " generated lines, "
            << (result.outcome == CompileOutcome::Completed ? "completed" : "stopped") << ", errors "
            << result.errorCount << ", messages " << result.messageCount << ": " << ms << " ms\n";
  return result.outcome == CompileOutcome::Completed ? 0 : 1;
}
