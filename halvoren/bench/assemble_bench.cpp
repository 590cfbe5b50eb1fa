// Generates a large, error-free 18-series source and times its assembly.
// Each block of the source is what a program is made of: a CBLOCK of
// variables, #defines with and without arguments, constants, a labelled
// routine of instructions, a macro call with a LOCAL label, IF/ELSE/ENDIF and
// comments; an include gives the shared names. The run writes no Message or
// Warning lines: the benchmark fails when the error file is not empty.
// Usage: halvoren_bench [lines] [folder] [listing: 0 or 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"

namespace {

constexpr const char* kInclude =
    "; shared names\r\n"
    "W\tequ\t0\r\nF\tequ\t1\r\nACCESS\tequ\t0\r\nBANKED\tequ\t1\r\n"
    "STATUS\tequ\t0xFD8\r\nC\tequ\t0\r\nZ\tequ\t2\r\n"
    "BASE\tequ\t0x20\r\nSTEP\tequ\t(BASE + 3) * 2 - 1\r\n";

constexpr const char* kHead =
    "\tprocessor 18FXXX\r\n"
    "\tinclude \"BENCH.INC\"\r\n"
    "\tradix\tdec\r\n"
    "COUNTER\tset\t0\r\n"
    "#define TWICE(x) ((x) * 2)\r\n"
    "#define OFFSET 3\r\n"
    "; adds k to a variable, skipping when the sum is zero\r\n"
    "ADDK\tmacro\tvar, k\r\n"
    "\tlocal\tskip\r\n"
    "\tmovlw\tLOW (k)\r\n"
    "\taddwf\tvar, F, ACCESS\r\n"
    "\tbtfsc\tSTATUS, Z, ACCESS\r\n"
    "\tbra\tskip\r\n"
    "\tincf\tvar + 1, F, ACCESS\r\n"
    "skip\r\n"
    "\tendm\r\n"
    "\torg\t0\r\n"
    "\tgoto\tL0\r\n";
constexpr long kHeadLines = 18;

// One block: 32 source lines, 30 more expanded from the macro.
void WriteBlock(std::ofstream& out, long b) {
  const std::string n = std::to_string(b);
  out << "; block " << n << ": a counter loop over two variables\r\n"
      << "\tcblock\tBASE\r\n"
      << "\tcnt" << n << "\r\n"
      << "\tsum" << n << ":2\r\n"
      << "\tendc\r\n"
      << "#define BIT" << n << " " << (b % 8) << "\r\n"
      << "#define FLAG" << n << " STATUS, BIT" << n << "\r\n"
      << "K" << n << "\tequ\t(" << n << " % 200) + OFFSET\r\n"
      << "COUNTER\tset\tCOUNTER + 1\r\n"
      << "L" << n << ":\t\t\t\t; entry\r\n"
      << "\tmovlw\tLOW (COUNTER * 3 + STEP)\r\n"
      << "\tmovwf\tcnt" << n << ", ACCESS\r\n"
      << "\tclrf\tsum" << n << ", ACCESS\r\n"
      << "\tclrf\tsum" << n << " + 1, ACCESS\r\n"
      << "loop" << n << "\r\n"
      << "\tADDK\tsum" << n << ", TWICE(K" << n << ")\r\n"
      << "\tif\t(" << n << " % 3) == 0\r\n"
      << "\tbsf\tFLAG" << n << ", ACCESS\r\n"
      << "\telse\r\n"
      << "\tbcf\tFLAG" << n << ", ACCESS\r\n"
      << "\tendif\r\n"
      << "\tdecfsz\tcnt" << n << ", F, ACCESS\r\n"
      << "\tbra\tloop" << n << "\r\n"
      << "\tmovf\tsum" << n << ", W, ACCESS\r\n"
      << "\txorlw\tHIGH (K" << n << " << 4) ^ 0x5A\r\n"
      << "\tbtfss\tSTATUS, C, ACCESS\t; carry?\r\n"
      << "\tgoto\tL" << n << "b\r\n"
      << "\tcall\tL" << (b + 1) << "\r\n"
      << "L" << n << "b\r\n"
      << "\tnop\r\n"
      << "\treturn\t0\r\n"
      << "\r\n";
}
constexpr long kBlockLines = 32;

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::filesystem::path dir =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "halvoren_bench";
  const bool listing = argc > 3 && std::atoi(argv[3]) != 0;
  std::filesystem::create_directories(dir);
  {
    std::ofstream inc(dir / "BENCH.INC", std::ios::binary);
    inc << kInclude;
  }
  long written = kHeadLines;
  {
    std::ofstream out(dir / "BENCH.ASM", std::ios::binary);
    out << kHead;
    long block = 0;
    while (written + kBlockLines + 3 <= lines) {
      WriteBlock(out, block++);
      written += kBlockLines;
    }
    // The last block's call lands here.
    out << "L" << block << "\r\n\treturn\t0\r\n\tend\r\n";
    written += 3;
  }
  const std::filesystem::path errFile = dir / "BENCH.ERR";
  const std::string src = (dir / "BENCH.ASM").string();
  const std::string options = listing ? "/l=" + (dir / "BENCH.LST").string() : std::string("/l-");
  halvoren::StderrMessageBoxes boxes;
  const std::clock_t c0 = std::clock();
  const auto t0 = std::chrono::steady_clock::now();
  const halvoren::RunResult r =
      halvoren::RunAssembler("halvoren /q " + options + " /e=" + errFile.string() + " " + src, "", boxes);
  const auto t1 = std::chrono::steady_clock::now();
  const std::clock_t c1 = std::clock();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  std::printf("%ld lines%s: %s in %.3f s (%.3f s of processor time), %.0f lines/s\n", written,
              listing ? " with listing" : "", r.resultText.c_str(), seconds,
              static_cast<double>(c1 - c0) / CLOCKS_PER_SEC, static_cast<double>(written) / seconds);
  std::error_code ec;
  if (std::filesystem::file_size(errFile, ec) != 0 && !ec) {
    std::fprintf(stderr, "the benchmark source is not clean: see %s\n", errFile.string().c_str());
    return 1;
  }
  return r.exitCode;
}
