#pragma once
// The main window's tool chain: the output window, the assembler runner, the
// build summary, and the programming tool runner with its menu. The main
// window owns one and connects the editors to it once they are there.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "veldrano/base/diagnostics_sink.h"
#include "veldrano/ui/main/asm_editor_access.h"
#include "veldrano/ui/main/assembler_runner.h"
#include "veldrano/ui/main/editor_navigator.h"

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;

namespace veldrano {
class Clock;
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::ui {

class OutputWindow;
class ProgrammerRunner;
class SummaryBar;
class SummaryBarGrid;

class ToolChain : public DiagnosticsSink {
 public:
  ToolChain(ProjectModel& model, QMdiArea& area, SummaryBar& summary, MessageBox& messages, Clock& clock,
            std::filesystem::path programFolder);
  ~ToolChain() override;

  // The editors' side; null leaves that side without editors.
  void ConnectEditors(EditorNavigator* navigator, AsmEditorAccess* access);

  OutputWindow& Output() { return *output_; }
  AssemblerRunner& Assembler() { return *assembler_; }
  ProgrammerRunner& Programmer() { return *programmer_; }

  // The menu "BRENIK2", inserted before `before`.
  QMenu* AddProgrammerMenu(QMenuBar& bar, QAction* before);

  // The assembler runner's AssembleProject; Refused while a tool runs.
  AssemblyRun AssembleProject();
  // A build that did not complete: the outputs of an earlier run go, the
  // .ASM with them, so the summary, a programming tool or an assembly by
  // hand cannot take them.
  void DiscardOutputs();
  // The summary of a build that stopped: no figures and no colours, until
  // the summary is loaded again.
  void ShowStoppedBuild();
  // The summary of a build whose assembly stopped after a whole compile:
  // the compiler's figures, none of the assembler's.
  void ShowStoppedAssembly();
  // After a build with errors: the output window in front with the panel
  // that lists them open.
  void ShowErrors();
  void LoadBuildSummary();
  void RefreshBuildSummary();
  // The line that tells how the last Build all ended, shown in the activity
  // cell while idle; empty once the summary is loaded or stopped otherwise.
  void SetBuildNote(std::string note) { buildNote_ = std::move(note); }
  const std::string& BuildNote() const { return buildNote_; }
  void ColourCountCells();
  // The assembler or the programming tool is running.
  bool Running() const;

  // DiagnosticsSink: the compiler list and the summary cells.
  void ClearCompilerList() override;
  void AddCompilerLine(const std::string& text) override;
  void AddCompilerDiagnostic(const CompilerDiagnostic& d) override;
  void SetSummaryCell(int row, int column, const std::string& text) override;

 private:
  // Passes the editors' calls on to the connected editors, or to none.
  class EditorRelay;

  ProjectModel& model_;
  Clock& clock_;
  std::unique_ptr<EditorRelay> editors_;
  std::unique_ptr<SummaryBarGrid> grid_;
  std::unique_ptr<OutputWindow> output_;
  std::unique_ptr<AssemblerRunner> assembler_;
  std::unique_ptr<ProgrammerRunner> programmer_;
  std::string buildNote_;
  bool buildStopped_ = false;  // the summary shows no figures until it is loaded again
};

}  // namespace veldrano::ui
