#pragma once
// The windows program's start: the dialog, the progress window of a
// command-line run, or without a display the silent run.
namespace halvoren::gui {

// What main calls with its own arguments; returns the process's exit code.
//   no arguments, display: the dialog
//   no arguments, no display: the usage text on standard error, 1
//   arguments, display: the progress window and the run
//   arguments with /q, or no display: the run without windows; the boxes'
//     texts and a failed run's result line go to standard error
int RunHalvorenWithWindows(int argc, char** argv);

}  // namespace halvoren::gui
