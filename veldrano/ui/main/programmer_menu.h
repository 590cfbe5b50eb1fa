#pragma once
// The programmer menu "BRENIK2": the regions to program and verify, the
// checksum and power switches, and the four commands of the programming tool.
class QMenu;
class QMenuBar;
class QAction;

namespace veldrano::ui {

class ProgrammerRunner;

// Adds the menu to `bar` before `before` (at the end when null). The check
// marks start in their design states and drive the runner's choices.
QMenu* AddProgrammerMenu(QMenuBar& bar, QAction* before, ProgrammerRunner& runner);

}  // namespace veldrano::ui
