// The compile of a timer 0 handler full of loops against the number of loops
// (not a test): N blocks of "IF x = .1 THEN / DO / INC x / LOOP UNTIL x = .5
// / END IF" one after the other, N DOs one inside the other, and N DOs each
// holding a SELECT CASE with a CASE ELSE one inside the other, for N = 4
// to 1,024, each compiled in a process of its own, with its time and the
// process's peak resident size; and a handler that uses a chain of macros
// eight deep, each using the next N times, down to a line that places no
// code. A measure of the handler that grows with the program shows times
// and sizes that double as N doubles, no faster.
//   handler_loops_benchmark [--data <program folder>] [--device <name>] [N ...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench_compile.h"
#include "common/program_folder.h"
#include "veldrano/compiler/compile/interrupt_service.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/skeleton/interrupt_section.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

std::vector<std::string> Blocks(long n) {
  std::vector<std::string> program = {"DIM x AS BYTE", "x = .0", "top:", "GOTO top", "SUB T0IF"};
  for (long k = 0; k < n; ++k)
    program.insert(program.end(), {"IF x = .1 THEN", "DO", "INC x", "LOOP UNTIL x = .5", "END IF"});
  program.push_back("END SUB");
  return program;
}

std::vector<std::string> Nested(long n) {
  std::vector<std::string> program = {"DIM x AS BYTE", "x = .0", "top:", "GOTO top", "SUB T0IF"};
  for (long k = 0; k < n; ++k) program.push_back("DO");
  program.push_back("INC x");
  for (long k = 0; k < n; ++k) program.push_back("LOOP UNTIL x = .5");
  program.push_back("END SUB");
  return program;
}

std::vector<std::string> MacroChain(long n) {
  std::vector<std::string> program = {"DIM x AS BYTE", "ASM m0 MACRO", "ASM errorlevel -302", "ASM ENDM"};
  for (int k = 1; k <= 8; ++k) {
    program.push_back("ASM m" + std::to_string(k) + " MACRO");
    program.insert(program.end(), static_cast<std::size_t>(n), "ASM m" + std::to_string(k - 1));
    program.push_back("ASM ENDM");
  }
  program.insert(program.end(), {"x = .0", "top:", "GOTO top", "SUB T0IF", "ASM m8", "INC x", "END SUB"});
  return program;
}

// N DOs one inside the other, each holding a SELECT CASE with a CASE ELSE.
std::vector<std::string> NestedChoices(long n) {
  std::vector<std::string> program = {"DIM x AS BYTE", "x = .0", "top:", "GOTO top", "SUB T0IF"};
  for (long k = 0; k < n; ++k) program.insert(program.end(), {"DO", "SELECT CASE x", "CASE IS = .1", "INC x", "CASE ELSE", "DEC x", "END SELECT"});
  for (long k = 0; k < n; ++k) program.push_back("LOOP UNTIL x = .5");
  program.push_back("END SUB");
  return program;
}

struct Run {
  double ms = 0;
  int errors = 0;
  std::size_t generatedLines = 0;
  double measureMs = 0;  // the handler's measure alone, on the program written
  int cycles = 0;
  bool bounded = false;
  char firstError[160] = {};
};

Run CompileOne(const std::filesystem::path& programFolder, const std::string& device, std::vector<std::string> source) {
  const auto folder = std::filesystem::temp_directory_path() / ("veldrano_loops_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  BenchCompile bench(device, folder / "bench.MPT", std::move(source), programFolder);
  bench.model.InterruptFlagBits[0] = "T0IF";
  bench.model.InterruptEnabled[0] = 1;
  bench.model.AnyInterruptEnabled = true;
  bench.model.TimerSettings[0].Enable = 1;
  const auto start = std::chrono::steady_clock::now();
  const CompileResult result = bench.Run();
  Run run;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.errors = static_cast<int>(result.errorCount) - 1;  // without the total line
  run.generatedLines = bench.asmText.Count();
  // Every loop taken at 5 passes, as a count the build knew.
  const std::vector<std::string> lines = bench.asmText.CopyAll();
  const CoreWidth core = IsQor18Device(device) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const WrittenProgram program(lines, core);
  const CycleCounter count(core, SelectionWords{core == CoreWidth::Bits14 ? 2 : 1, 1}, program.Macros());
  const LoopPasses five = [](std::size_t, std::string_view) { return std::optional<int64_t>(5); };
  const auto measured = std::chrono::steady_clock::now();
  const InterruptService service = LongestInterruptService(program, kHighVectorMarker, count, five);
  run.measureMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - measured).count();
  run.cycles = service.cycles;
  run.bounded = service.bounded;
  if (run.errors > 0 && !bench.diagnostics.lines.empty())
    std::snprintf(run.firstError, sizeof run.firstError, "%s", bench.diagnostics.lines[0].c_str());
  std::filesystem::remove_all(folder);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  std::string device = "16F877A";
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else counts.push_back(std::stol(arg));
  }
  if (counts.empty()) counts = {4, 8, 16, 32, 64, 128, 256, 512, 1024};
  std::cout << device << ": program, N, source lines, generated lines, compile ms, peak resident KB, measure ms, its cycles (5 passes a loop), bounded, errors, first error\n";
  for (const std::string shape : {"blocks", "nested", "nested cases", "macros"}) {
    for (const long n : counts) {
      const std::vector<std::string> source = shape == "blocks"   ? Blocks(n)
                                              : shape == "nested" ? Nested(n)
                                              : shape == "macros" ? MacroChain(n)
                                                                  : NestedChoices(n);
      // A child per program: each peak is its own.
      const auto done = RunInChild<Run>([&] { return CompileOne(programFolder, device, source); });
      if (!done) {
        std::cout << shape << ", " << n << ": the compile did not finish\n";
        continue;
      }
      const auto& [run, usage] = *done;
      std::cout << shape << ", " << n << ", " << source.size() << ", " << run.generatedLines << ", "
                << static_cast<long>(run.ms) << ", " << usage.ru_maxrss << ", " << run.measureMs << ", " << run.cycles << ", "
                << (run.bounded ? "yes" : "no") << ", " << run.errors << (run.errors > 0 ? ", " : "") << run.firstError << "\n";
    }
  }
  return 0;
}
