#pragma once
// While an outside tool runs, the windows keep repainting but take no input
// that could start another build or command.
namespace veldrano::ui {

// Runs pending paint, timer and posted events; user input waits.
void LetWindowsRepaint();

// How long one wait for the tool lasts before the windows repaint, in ms.
inline constexpr int kToolPollMs = 50;

}  // namespace veldrano::ui
