/*
 * Ties the assembler runner, the programmer runner, the output window and the summary grid
 * together behind one object. A build goes through AssembleProject, whose live lines reach the
 * output window at once; LoadBuildSummary then reads the outputs into the grid, and
 * ColourCountCells colours the counts. If a build stops, ShowStoppedBuild clears the results
 * instead, and a flag keeps later refreshes from filling them in again. The editors are reached
 * through a relay, so they can be connected after the parts that use them have been built.
 */
#include "veldrano/ui/main/tool_chain.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "veldrano/base/clock.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/toolchain/assembler_outputs.h"
#include "veldrano/ui/main/assembler_runner.h"
#include "veldrano/toolchain/build_summary.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/programmer_menu.h"
#include "veldrano/ui/main/programmer_runner.h"
#include "veldrano/ui/main/summary_bar.h"
#include "veldrano/ui/main/summary_bar_grid.h"

namespace veldrano::ui {

// The output window and both runners get a reference to this object when they are built and keep
// working through it. Connect changes only where the calls are passed on, so editors can be
// connected or disconnected without rebuilding those parts.
class ToolChain::EditorRelay final : public EditorNavigator, public AsmEditorAccess {
 public:
  void Connect(EditorNavigator* n, AsmEditorAccess* a) {
    navigator = n ? n : &noNavigator;
    access = a ? a : &noAccess;
  }

  int BasicLineCount() override { return navigator->BasicLineCount(); }
  void GoToBasicLine(int index) override { navigator->GoToBasicLine(index); }
  int AsmLineCount() override { return navigator->AsmLineCount(); }
  void GoToAsmLine(int index) override { navigator->GoToAsmLine(index); }
  std::string BasicPathLabel() override { return access->BasicPathLabel(); }
  std::string AsmPathLabel() override { return access->AsmPathLabel(); }
  void SetAsmPathLabel(const std::string& path) override { access->SetAsmPathLabel(path); }
  bool HasAsmText() override { return access->HasAsmText(); }
  bool OpenAsmFile(const std::filesystem::path& path) override { return access->OpenAsmFile(path); }
  bool SaveAsmText(const std::filesystem::path& path) override { return access->SaveAsmText(path); }
  bool AsmTextOfFailedBuild() override { return access->AsmTextOfFailedBuild(); }
  void ReloadAsmIncludes() override { access->ReloadAsmIncludes(); }

 private:
  NoEditorNavigator noNavigator;
  NoAsmEditorAccess noAccess;
  EditorNavigator* navigator = &noNavigator;
  AsmEditorAccess* access = &noAccess;
};

ToolChain::ToolChain(ProjectModel& model, QMdiArea& area, SummaryBar& summary, MessageBox& messages, Clock& clock,
                     std::filesystem::path programFolder)
    : model_(model), clock_(clock), editors_(std::make_unique<EditorRelay>()) {
  grid_ = std::make_unique<SummaryBarGrid>(summary);
  output_ = std::make_unique<OutputWindow>(area, model, *editors_, messages);
  // Each line told during a run is added to the list and brings the assembler panel up, so the
  // output window is built before the runner.
  assembler_ = std::make_unique<AssemblerRunner>(model, *editors_, messages, programFolder, [this](const std::string& line) {
    output_->AddAssemblerLine(line);
    output_->ShowPanel(kAssemblerPanel);
  });
  programmer_ = std::make_unique<ProgrammerRunner>(model, *output_, *editors_, messages, programFolder);
  // The programmer asks the assembler runner whether a HEX file is left from an earlier build, and
  // so can refuse to write it to a device.
  programmer_->SetImageCheck([this](const std::filesystem::path& hex) { return assembler_->ImageLeftOver(hex); });
}

// Defined here because EditorRelay is complete only in this file, and the unique_ptr needs the
// complete type to delete it.
ToolChain::~ToolChain() = default;

void ToolChain::ConnectEditors(EditorNavigator* navigator, AsmEditorAccess* access) {
  editors_->Connect(navigator, access);
}

QMenu* ToolChain::AddProgrammerMenu(QMenuBar& bar, QAction* before) {
  // The ui:: is needed: the member of the same name would hide the free function.
  return ui::AddProgrammerMenu(bar, before, *programmer_);
}

AssemblyRun ToolChain::AssembleProject() {
  // Refused if the assembler or the programming tool is still at work; nothing is saved or removed
  // in that case.
  return Running() ? AssemblyRun::Refused : assembler_->AssembleProject();
}

// Removes the outputs and the generated assembler program that belong to the current source. If
// the source label gives no assembler path, there is nothing to remove.
void ToolChain::DiscardOutputs() {
  const auto asmPath = AsmPathOfSource(editors_->BasicPathLabel());
  if (!asmPath) return;
  assembler_->RemoveOutputs(*asmPath);
  RemoveGeneratedProgram(*asmPath);
}

void ToolChain::ShowStoppedBuild() {
  buildNote_.clear();
  // Makes RefreshBuildSummary write the device status only, until LoadBuildSummary or
  // ShowStoppedAssembly clears the flag.
  buildStopped_ = true;
  ui::ShowStoppedBuild(*grid_);
}

void ToolChain::ShowStoppedAssembly() {
  buildNote_.clear();
  buildStopped_ = false;
  ui::ShowStoppedAssembly(model_, *grid_);
}

void ToolChain::ShowErrors() {
  // The compiler's list comes first, from a count of 2 up. With a count of 0 or 1 the assembler's
  // error cell decides; an empty cell counts as 0, and then no panel is opened.
  if (model_.compiler.ErrorCount >= 2) {
    output_->ShowPanel(kCompilerPanel);
  } else if (vb::Val(grid_->Cell(1, 5)) > 0) {
    output_->ShowPanel(kAssemblerPanel);
  }
}

void ToolChain::LoadBuildSummary() {
  buildNote_.clear();
  buildStopped_ = false;
  // Lines from the error file are added without ShowPanel, so reading a summary does not open the
  // window.
  ui::LoadBuildSummary(model_, editors_->AsmPathLabel(), *grid_,
                       [this](const std::string& line) { output_->AddAssemblerLine(line); });
}

void ToolChain::RefreshBuildSummary() {
  const DateTime now = clock_.Now();
  const QLocale locale = QLocale::system();
  const std::string date = ToCp1252(locale.toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat));
  // The locale's long time form without a time-zone name.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // In Qt's time formats "t" is the zone name. Taking it out can leave a space at the end, which
  // trimmed() removes below: "HH:mm:ss t" becomes "HH:mm:ss".
  timeFormat.remove(QLatin1Char('t'));
  const std::string time = ToCp1252(locale.toString(QTime(now.hour, now.minute, now.second), timeFormat.trimmed()));
  if (buildStopped_) {
    // After a stopped build the usage and count cells must stay empty, so only the device status
    // with its date and time is renewed.
    WriteDeviceStatus(model_, *grid_, date, time);
  } else {
    ui::RefreshBuildSummary(model_, *grid_, date, time);
  }
}

void ToolChain::ColourCountCells() { ui::ColourCountCells(*grid_); }

// One answer for both tools, since an assembly could replace the HEX file that the programmer is
// reading.
bool ToolChain::Running() const { return assembler_->Running() || programmer_->Running(); }

void ToolChain::ClearCompilerList() { output_->ClearCompilerList(); }
void ToolChain::AddCompilerLine(const std::string& text) { output_->AddCompilerLine(text); }
void ToolChain::AddCompilerDiagnostic(const CompilerDiagnostic& d) { output_->AddCompilerLine(d.text, d.line); }
void ToolChain::SetSummaryCell(int row, int column, const std::string& text) {
  grid_->SetCell(row, column, text);
  // A count the compile writes shows in its colour at once.
  if (IsCountCell(row, column)) ui::ColourCountCells(*grid_);
}

}  // namespace veldrano::ui
