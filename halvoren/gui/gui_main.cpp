#include "gui_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QFont>

#include "dialog_settings.h"
#include "logo_picture.h"
#include "halvoren/run/message_boxes.h"
#include "product_texts.h"
#include "program_shell.h"
#include "qt_message_boxes.h"
#include "halvoren/run/run_shell.h"

namespace halvoren::gui {
namespace {

constexpr std::size_t kCommandLineLimit = 255;

constexpr const char* kUsageText =
    "usage: halvoren [options] source\n"
    "Without arguments and with a display, the assembler's dialog opens.\n"
    "Options (\"/\" or \"-\", letters in either case):\n"
    "  /a<format>   hex format: INHX8M, INHX8S, INHX16, INHX32, INTEL, S1, ASCII\n"
    "  /c+ /c-      case-sensitive symbols on or off\n"
    "  /d<name>[=<value>]  define a symbol\n"
    "  /e[+|-|<file>]      error file\n"
    "  /i<file>     include a file before the first line\n"
    "  /l[+|-|<file>]      listing file\n"
    "  /m+ /m-      macro expansion in the listing\n"
    "  /o[+|-|<file>]      object file in place of the hex file\n"
    "  /p<device>   processor\n"
    "  /q           quiet: end half a second after the result\n"
    "  /r<radix>    default radix: HEX, DEC or OCT\n"
    "  /t<n>        tab size of the listing\n"
    "  /w<n>        warning level: 0 all, 1 warnings and errors, 2 errors only\n"
    "  /x[+|-|<file>]      cross-reference file\n"
    "  /y+ /y-      extended mode\n";

std::string ProcessCommandLine(const std::vector<std::string>& arguments) {
  std::string line = BuildProcessCommandLine(arguments);
  if (line.size() > kCommandLineLimit) line.resize(kCommandLineLimit);
  return line;
}

int RunWithoutWindows(const std::vector<std::string>& arguments) {
  StderrMessageBoxes boxes;
  const RunResult r = RunAssembler(ProcessCommandLine(arguments), "", boxes);
  if (r.exitCode != 0 && !r.resultText.empty()) std::fprintf(stderr, "%s\n", r.resultText.c_str());
  return r.exitCode;
}

}  // namespace

bool DisplayAvailable() {
  // The offscreen and minimal platforms have nobody to click OK: no display.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
    const std::string p(platform);
    return p != "offscreen" && p != "minimal";
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunHalvorenWithWindows(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const bool display = DisplayAvailable();
  if (arguments.empty() && !display) {
    std::fputs(kUsageText, stderr);
    return 1;
  }
  if (!display) return RunWithoutWindows(arguments);

  // Qt sees only the program name, so no assembler argument reads as a Qt option.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle().c_str()));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setFont(QFont("DejaVu Sans", 8));

  QtMessageBoxes boxes;
  ProgramShell shell({SettingsPathForRead, SettingsPathForWrite, &boxes, [](int code) { QCoreApplication::exit(code); }});
  if (arguments.empty())
    shell.StartDialogMode();
  else
    shell.StartCommandLineMode(ProcessCommandLine(arguments));
  return shell.Finished() ? shell.ExitCode() : app.exec();
}

}  // namespace halvoren::gui
