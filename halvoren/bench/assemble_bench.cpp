// Generates a large 14-bit source (labels, constants, variables, expressions,
// an include; QOR18 so that the code fits) and times its assembly. Usage: halvoren_bench [lines] [folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "halvoren/message_boxes.h"
#include "halvoren/run_shell.h"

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
    out << "\tprocessor 18F452\r\n\tinclude \"BENCH.INC\"\r\n\tradix dec\r\nCOUNTER\tset 0\r\n";
    long written = 4;
    long block = 0;
    while (written + 8 < lines) {
      out << "L" << block << ":\tmovlw\tLOW (COUNTER * 3 + STEP) ; one word\r\n"
          << "C" << block << "\tequ\t" << block << " * 2 + BASE\r\n"
          << "COUNTER\tset\tCOUNTER + 1\r\n"
          << "V" << block << " = C" << block << " + HIGH (L" << block << " + 0x100)\r\n"
          << "; a comment line\r\n"
          << "\t\t; an indented comment\r\n"
          << "W" << block << "\tequ\t(C" << block << " << 2) | (V" << block << " & 0xF0) ^ STEP\r\n"
          << "L" << block << "b\r\n";
      written += 8;
      ++block;
    }
    out << "\tend\r\n";
  }
  const std::string src = (dir / "BENCH.ASM").string();
  halvoren::StderrMessageBoxes boxes;
  auto t0 = std::chrono::steady_clock::now();
  halvoren::RunResult r = halvoren::RunAssembler("halvoren /q /l- /e=" + (dir / "BENCH.ERR").string() + " " + src, "", boxes);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%ld lines: %s (result %d) in %.3f s\n", lines, r.resultText.c_str(), r.result,
              std::chrono::duration<double>(t1 - t0).count());
  return r.exitCode;
}
