// Times the runaway forms of the assembler's help with and without an object
// file: a macro that calls itself (with a SET or, in its place, an ORG), three
// WHILE loops inside each other, and an ORG back in a loop. Each run must
// stop at its limit; the benchmark fails when a run ends with another error.
// Usage: halvoren_runaway_bench [folder]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"

namespace {

struct Runaway {
  const char* name;
  const char* source;
  const char* error;  // the number of the error that stops the run
  // The one that stops it with an object file, where that differs.
  const char* objectError = nullptr;
};

constexpr Runaway kRunaways[] = {
    {"macro with SET", "\tprocessor 16F84A\nm\tmacro\nn\tset 1\n\tm\n\tm\n\tm\n\tendm\n\tm\n\tend\n", "Error[137]"},
    {"macro with ORG", "\tprocessor 16F84A\nm\tmacro\n\torg 0x100\n\tm\n\tm\n\tm\n\tendm\n\tm\n\tend\n", "Error[137]",
     // each ORG opens a section: the object file's section numbers run out first
     "Error[119]"},
    {"WHILE loops",
     "\tprocessor 16F84A\na\tset 0\n\twhile a < 0xFF\nb\tset 0\n\twhile b < 0xFF\nc\tset 0\n\twhile c < 0xFF\n"
     "c\tset c + 1\n\tendw\nb\tset b + 1\n\tendw\na\tset a + 1\n\tendw\n\tend\n",
     "Error[141]"},
    {"ORG back in a loop", "\tprocessor 16F84A\ni\tset 0\n\twhile i < 3\n\torg 0\n\tfill 0, 0x10000\ni\tset i + 1\n\tendw\n\tend\n",
     "Error[118]"},
};

// The last line of the error file.
std::string LastLine(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty() && line != "\r") last = line;
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "halvoren_runaway_bench";
  std::filesystem::create_directories(dir);
  halvoren::StderrMessageBoxes boxes;
  int failed = 0;
  for (const Runaway& r : kRunaways) {
    const std::filesystem::path src = dir / "R.ASM", err = dir / "R.ERR";
    std::ofstream(src, std::ios::binary) << r.source;
    for (const char* options : {"", " /o"}) {
      std::filesystem::remove(err);
      const auto t0 = std::chrono::steady_clock::now();
      const halvoren::RunResult result =
          halvoren::RunAssembler(std::string("halvoren /q /l-") + options + " /e=" + err.string() + " " + src.string(), "", boxes);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const std::string last = LastLine(err);
      const char* expected = *options && r.objectError ? r.objectError : r.error;
      const bool stopped = last.rfind(expected, 0) == 0;
      std::printf("%-20s %-4s %.3f s  %s  %s\n", r.name, *options ? "/o" : "hex", seconds, result.resultText.c_str(),
                  stopped ? expected : ("stopped otherwise: " + last).c_str());
      if (!stopped) ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
