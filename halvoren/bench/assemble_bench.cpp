// Generates a large source (labels, constants, variables, expressions, an
// include, a macro with a LOCAL label called in every block, and #defines with
// and without arguments; QOR18 so that the code fits) and times its assembly.
// Usage: halvoren_bench [lines] [folder]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::filesystem::path dir =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "halvoren_bench";
  std::filesystem::create_directories(dir);
  {
    std::ofstream inc(dir / "BENCH.INC", std::ios::binary);
    inc << "BASE\tequ\t0x20\r\nSTEP\tequ\t(BASE + 3) * 2 - 1\r\n";
  }
  {
    std::ofstream out(dir / "BENCH.ASM", std::ios::binary);
    out << "\tprocessor 18F4620\r\n\tinclude \"BENCH.INC\"\r\n\tradix dec\r\nCOUNTER\tset 0\r\n"
        << "#define TWICE(x) ((x) * 2)\r\n#define OFFSET 3\r\n"
        << "ADDK\tmacro\tdest, k\r\n\tlocal\tskip\r\nskip\tmovlw\tLOW (k + dest)\r\n\tendm\r\n";
    long written = 10;
    long block = 0;
    while (written + 8 < lines) {
      out << "L" << block << ":\tmovlw\tLOW (COUNTER * 3 + STEP) ; one word\r\n"
          << "C" << block << "\tequ\t" << block << " * 2 + BASE\r\n"
          << "COUNTER\tset\tCOUNTER + 1\r\n"
          << "V" << block << " = C" << block << " + HIGH (L" << block << " + 0x100)\r\n"
          << "\tADDK\tC" << block << ", TWICE(COUNTER)\t; a macro call\r\n"
          << "T" << block << "\tequ\tTWICE(C" << block << ") + OFFSET\r\n"
          << "W" << block << "\tequ\t(C" << block << " << 2) | (V" << block << " & 0xF0) ^ STEP\r\n"
          << "L" << block << "b\r\n";
      written += 8;
      ++block;
    }
    out << "\tend\r\n";
  }
  const std::string src = (dir / "BENCH.ASM").string();
  halvoren::StderrMessageBoxes boxes;
  const std::clock_t c0 = std::clock();
  auto t0 = std::chrono::steady_clock::now();
  halvoren::RunResult r = halvoren::RunAssembler("halvoren /q /l- /e=" + (dir / "BENCH.ERR").string() + " " + src, "", boxes);
  auto t1 = std::chrono::steady_clock::now();
  const std::clock_t c1 = std::clock();
  std::printf("%ld lines: %s (result %d) in %.3f s (%.3f s of processor time)\n", lines, r.resultText.c_str(),
              r.result, std::chrono::duration<double>(t1 - t0).count(),
              static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
  return r.exitCode;
}
