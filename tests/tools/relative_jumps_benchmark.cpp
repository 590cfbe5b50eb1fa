// Times the Compile command on programs of ASM lines that jump with "$-n"
// and "$+n" far across the program, and fits the time to the program's
// length (not a test): the relative-jump pass must grow linearly.
//   relative_jumps_benchmark [--data <program folder>] [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_compile.h"
#include "common/program_folder.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

std::filesystem::path g_programFolder;

std::string Hex(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lX", value);
  return text;
}

// Every jump back to the first ASM line, in range however far: a goto is a
// word on the 14-bit core, four bytes on the 18 series.
std::vector<std::string> BackwardJumps(long count, bool qor18) {
  std::vector<std::string> lines = {"DIM cv AS BYTE", "cv = .0", "ASM incf cv,f"};
  for (long k = 1; k <= count; ++k) lines.push_back("ASM goto $-" + Hex(qor18 ? 2 + 4 * (k - 1) : k));
  lines.insert(lines.end(), {"done:", "GOTO done"});
  return lines;
}

// Every jump past the end of the program: each one a counted error.
std::vector<std::string> JumpsPastTheEnd(long count, bool) {
  std::vector<std::string> lines = {"DIM cv AS BYTE", "cv = .0"};
  for (long k = 0; k < count; ++k) lines.push_back("ASM goto $+99999999999999999999");
  lines.insert(lines.end(), {"done:", "GOTO done"});
  return lines;
}

// Skip-guarded jumps over the next skip, one after another: each jump's
// label stands between the next skip and its jump, so the page pass sends
// every jump on to the end of the chain.
std::vector<std::string> SkipGuardedChain(long count, bool) {
  std::vector<std::string> lines = {"DIM cv AS BYTE", "cv = .0"};
  for (long k = 0; k < count / 2; ++k) lines.insert(lines.end(), {"ASM btfss cv,0", "ASM goto $+2"});
  lines.insert(lines.end(), {"ASM incf cv,f", "done:", "GOTO done"});
  return lines;
}

void Compile(benchmark::State& state, std::vector<std::string> (*program)(long, bool), const std::string& device) {
  const auto folder = std::filesystem::temp_directory_path() / ("veldrano_jumps_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<std::string> source = program(state.range(0), device.rfind("18", 0) == 0);
  for (auto _ : state) {
    BenchCompile bench(device, folder / "jumps.MPT", source, g_programFolder);
    benchmark::DoNotOptimize(bench.Run());
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove_all(folder);
}

void BackwardJumps16F877A(benchmark::State& state) { Compile(state, BackwardJumps, "16F877A"); }
void BackwardJumps18F452(benchmark::State& state) { Compile(state, BackwardJumps, "18F452"); }
void JumpsPastTheEnd16F877A(benchmark::State& state) { Compile(state, JumpsPastTheEnd, "16F877A"); }
void SkipGuardedChain16F877A(benchmark::State& state) { Compile(state, SkipGuardedChain, "16F877A"); }

BENCHMARK(BackwardJumps16F877A)->RangeMultiplier(2)->Range(5000, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BackwardJumps18F452)->RangeMultiplier(2)->Range(5000, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(JumpsPastTheEnd16F877A)->RangeMultiplier(2)->Range(5000, 40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(SkipGuardedChain16F877A)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  g_programFolder = common::ProgramFolder("VELDRANO_HOME");
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--data" && i + 1 < argc) {
      g_programFolder = argv[++i];
      continue;
    }
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
