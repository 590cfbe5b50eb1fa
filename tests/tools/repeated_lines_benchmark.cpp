// Times the Compile command on a program of one group of lines written N
// times over, for N, 2N and 4N, and prints the time of each and its ratio to
// the time before it (not a test). A compile whose work grows with the
// number of lines shows ratios near 2; one that grows with its square,
// near 4. The group may hold errors: every copy is compiled to the end.
//   repeated_lines_benchmark [--data <program folder>] [--device <name>]
//                            [--lines "SUB T0IF|END SUB"] [copies]
// The lines of the group are separated by "|"; the default is the one above,
// 500 copies.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_compile.h"
#include "common/program_folder.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;

std::vector<std::string> Group(const std::string& lines) {
  std::vector<std::string> group;
  std::size_t from = 0;
  for (std::size_t bar = lines.find('|'); bar != std::string::npos; bar = lines.find('|', from)) {
    group.push_back(lines.substr(from, bar - from));
    from = bar + 1;
  }
  group.push_back(lines.substr(from));
  return group;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path programFolder = common::ProgramFolder("VELDRANO_HOME");
  std::string device = "16F877A";
  std::string lines = "SUB T0IF|END SUB";
  long copies = 500;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) programFolder = argv[++i];
    else if (arg == "--device" && i + 1 < argc) device = argv[++i];
    else if (arg == "--lines" && i + 1 < argc) lines = argv[++i];
    else copies = std::stol(arg);
  }
  const std::vector<std::string> group = Group(lines);
  const auto folder = std::filesystem::temp_directory_path() / ("veldrano_repeat_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  double before = 0;
  for (long n = copies; n <= 4 * copies; n *= 2) {
    std::vector<std::string> program;
    for (long k = 0; k < n; ++k) program.insert(program.end(), group.begin(), group.end());
    BenchCompile bench(device, folder / "bench.MPT", program, programFolder);
    const auto start = std::chrono::steady_clock::now();
    const CompileResult result = bench.Run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << n << " copies, " << program.size() << " lines on " << device << ": " << ms << " ms, errors "
              << result.errorCount;
    if (before > 0) std::cout << ", " << ms / before << " times the time before";
    std::cout << "\n";
    before = ms;
  }
  std::filesystem::remove_all(folder);
  return 0;
}
