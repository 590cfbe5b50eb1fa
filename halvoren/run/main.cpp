// Halvoren: with arguments, one assembly whose exit code tells whether it
// succeeded; without, the dialog (when there is a display).
#include <cstdio>
#include <string>
#include <vector>

#ifdef HALVOREN_WITH_WINDOWS
#include "halvoren/gui/gui_main.h"
#endif
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"

int main(int argc, char** argv) {
#ifdef HALVOREN_WITH_WINDOWS
  return halvoren::gui::RunHalvorenWithWindows(argc, argv);
#else
  if (argc < 2) {
    std::fputs("usage: halvoren [options] source.asm\n", stderr);
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  halvoren::StderrMessageBoxes boxes;
  std::string line = halvoren::BuildProcessCommandLine(args);
  if (line.size() > 255) line.resize(255);
  halvoren::RunResult r = halvoren::RunAssembler(line, "", boxes);
  if (!r.resultText.empty()) std::printf("%s\n", r.resultText.c_str());
  return r.exitCode;
#endif
}
