#pragma once
// Halvoren's start without windows: whether a display is there, the usage
// text and the silent run of a command line. The windows live in a separate
// program (kWindowsProgram beside this one) that is started only when a
// display is used and the run is not quiet, so a run from a script or from
// the IDE never loads the window toolkit.
#include <string>
#include <vector>

namespace halvoren {

inline constexpr const char* kWindowsProgram = "halvoren-windows";

// Whether windows can be shown: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set
// (the offscreen and minimal platforms count as no display).
bool DisplayAvailable();

// Whether the run shows windows: a display is there and the command line
// does not ask for the quiet run, which shows nothing and never waits.
bool WindowsWanted(const std::vector<std::string>& arguments);

// The text shown for a start without arguments and without a display.
const char* UsageText();

// The arguments joined into the one command line of a run (cut to 255).
std::string ProcessCommandLine(const std::vector<std::string>& arguments);

// The run without windows: the boxes' texts (every reason of a failure) and
// a failed run's result line go to standard error; gives the exit code. No
// arguments: the usage text, 1.
int RunWithoutWindows(const std::vector<std::string>& arguments);

// What main does: without a display or with /q the silent run; otherwise the
// windows program takes over the process. When it cannot be started, a start
// without arguments says so and gives 1, and a command line runs without
// windows.
int StartHalvoren(int argc, char** argv);

}  // namespace halvoren
