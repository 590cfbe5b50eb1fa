/*
 * Chooses at start between assembling in this process and handing the process over to the windows
 * program. The arguments are joined into one command line, which serves both to look for the quiet
 * option and to run the assembler. When the handover fails, control comes back and the command
 * line is run here after all.
 */
#include "halvoren/run/program_start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "halvoren/output/temporaries.h"
#include "halvoren/run/assembler.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_shell.h"

namespace halvoren {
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
    "  /q           quiet: no window, no waiting\n"
    "  /r<radix>    default radix: HEX, DEC or OCT\n"
    "  /t<n>        tab size of the listing\n"
    "  /w<n>        warning level: 0 all, 1 warnings and errors, 2 errors only\n"
    "  /x[+|-|<file>]      cross-reference file\n"
    "  /y+ /y-      extended mode\n";

// The windows program beside the running one (not HALVOREN_HOME: that names
// the data folder).
std::filesystem::path WindowsProgramPath() {
  std::error_code ec;
  // With the error code argument a failed read does not throw; the bare program name is used then.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(kWindowsProgram) : exe.parent_path() / kWindowsProgram;
}

}  // namespace

bool DisplayAvailable() {
  // The offscreen and minimal platforms have nobody to click OK: no display.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
    // A platform named here settles the answer alone: offscreen means no display even when DISPLAY
    // is set, and another name means one even when it is not. An empty value counts as unset.
    const std::string p(platform);
    return p != "offscreen" && p != "minimal";
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool WindowsWanted(const std::vector<std::string>& arguments) {
  // Quiet is looked for in the same shortened line that the assembler receives, so both see the
  // same options.
  return DisplayAvailable() && !Assembler::QuietRequested(ProcessCommandLine(arguments));
}

const char* UsageText() { return kUsageText; }

std::string ProcessCommandLine(const std::vector<std::string>& arguments) {
  std::string line = BuildProcessCommandLine(arguments);
  // Bytes past the limit are dropped without a message, so a source at the end of a long line can
  // arrive shortened.
  if (line.size() > kCommandLineLimit) line.resize(kCommandLineLimit);
  return line;
}

int RunWithoutWindows(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    std::fputs(kUsageText, stderr);
    return 1;
  }
  StderrMessageBoxes boxes;
  const RunResult r = RunAssembler(ProcessCommandLine(arguments), "", boxes);
  // Only a failed run prints its result; a successful one adds no line here.
  if (r.exitCode != 0 && !r.resultText.empty()) std::fprintf(stderr, "%s\n", r.resultText.c_str());
  return r.exitCode;
}

int StartHalvoren(int argc, char** argv) {
  // Comes before the choice below, so it is in place on both paths that run the assembler here.
  StartSignalCleanup();
  // With argc 0 there is no program name to skip, and the range stays empty instead of starting
  // past its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!WindowsWanted(arguments)) return RunWithoutWindows(arguments);
  const std::string windows = WindowsProgramPath().string();
  // On success nothing below runs, and the windows program gets the same arguments, program name
  // included.
  execv(windows.c_str(), argv);  // returns only when it failed
  // Without arguments there is no source to fall back on, so the failure is reported; errno is
  // still the one execv set.
  if (arguments.empty()) {
    std::fprintf(stderr, "halvoren: the windows cannot be started (%s: %s)\n", windows.c_str(), std::strerror(errno));
    return 1;
  }
  return RunWithoutWindows(arguments);
}

}  // namespace halvoren
