// Peak memory of the Compile command against the source's length (not a
// test): sources of 10,000 to 1,000,000 lines of "a = a + .1", each
// compiled in a process of its own, with the process's peak resident size,
// what the compile added to what the process held before it (the editor's
// text among that), the time, the generated lines held at the end and the
// first error printed:
//   compile_memory_benchmark [--data <program folder>] [--device <name>] [lines ...]
// Once the program cannot fit the device the compile stops; it keeps one
// compact copy of the source's characters, so past that length the compile's
// own peak grows by little more than the text itself.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "bench_compile.h"
#include "common/program_folder.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

// The resident size now, in KB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> kb) return kb;
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

struct Run {
  long sourceLines = 0;
  long beforeKb = 0;  // resident before the compile, the editor's text included
  std::size_t generatedLines = 0;
  int errors = 0;
  double ms = 0;
  char firstError[160] = {};
};

Run CompileSource(const std::filesystem::path& programFolder, const std::string& device, long lineCount) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("veldrano_memory_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<std::string> source = {"DIM a AS BYTE"};
  source.resize(static_cast<std::size_t>(lineCount), "a = a + .1");
  BenchCompile bench(device, folder / "bench.MPT", std::move(source), programFolder);
  Run run;
  run.beforeKb = ResidentKb();
  const auto start = std::chrono::steady_clock::now();
  const CompileResult result = bench.Run();
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.sourceLines = lineCount;
  run.generatedLines = bench.asmText.Count();
  run.errors = result.errorCount - 1;  // without the total line
  if (!bench.diagnostics.lines.empty())
    std::snprintf(run.firstError, sizeof run.firstError, "%s", bench.diagnostics.lines[0].c_str());
  std::filesystem::remove_all(folder);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  std::string device = "18F452";
  std::vector<long> lengths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else lengths.push_back(std::stol(arg));
  }
  if (lengths.empty()) lengths = {10000, 30000, 100000, 300000, 1000000};
  std::cout << device
            << ": source lines, peak resident KB, the compile's own peak KB, ms, generated lines held, errors, first "
               "error\n";
  for (const long lines : lengths) {
    // A child per length: each peak is its own.
    const auto done = RunInChild<Run>([&] { return CompileSource(programFolder, device, lines); });
    if (!done) {
      std::cout << lines << ": the compile did not finish\n";
      continue;
    }
    const auto& [run, usage] = *done;
    std::cout << run.sourceLines << ", " << usage.ru_maxrss << ", " << usage.ru_maxrss - run.beforeKb << ", "
              << static_cast<long>(run.ms) << ", "
              << run.generatedLines << ", " << run.errors << ", " << run.firstError << "\n";
  }
  return 0;
}
