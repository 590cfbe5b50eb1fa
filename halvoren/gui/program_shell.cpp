/*
 * Owns the program's windows and takes one assembly from its start to the program's end. Both
 * start modes lead to RunAssembler, which passes itself as the RunObserver, so texts, percentages
 * and counts arrive through the private overrides while RunObservedAssembly is still on the stack.
 * During the run, Cancel and the close box only set cancelRequested_, which ProcessEvents returns
 * at the run's next poll. Afterwards OK, the close box or the quiet timer goes through
 * CloseAndExit.
 */
#include "program_shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "help_pages.h"
#include "result_line.h"

namespace halvoren::gui {
namespace {

constexpr std::size_t kCommandLineLimit = 255;
// Window events are let through at most this often while the run goes on.
constexpr qint64 kPumpIntervalMs = 20;

void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace

// setup.boxes must be set, since it is dereferenced here; the path functions are called later, by
// StartDialogMode and CloseAndExit.
ProgramShell::ProgramShell(ShellSetup setup) : setup_(std::move(setup)) {
  main_ = std::make_unique<TFormMain>(*setup_.boxes);
  progress_ = std::make_unique<TFormProgress>();
  help_ = std::make_unique<TFormHelpDlg>();
  about_ = std::make_unique<TFormAbout>();

  connect(main_.get(), &TFormMain::assembleRequested, this,
          [this](const std::string& commandLine, const std::string& sourceName) {
            RunAssembler(commandLine, sourceName);
          });
  connect(main_.get(), &TFormMain::exitRequested, this, [this] { CloseAndExit(); });
  connect(main_.get(), &TFormMain::helpRequested, this, [this] { help_->exec(); });
  connect(progress_.get(), &TFormProgress::cancelClicked, this, [this] {
    if (running_) cancelRequested_ = true;
  });
  connect(progress_.get(), &TFormProgress::okClicked, this, [this] { CloseAndExit(); });
  connect(progress_.get(), &TFormProgress::closeRequested, this, [this] { ProgressClosed(); });
  connect(progress_.get(), &TFormProgress::helpClicked, this, [this] {
    help_->ShowPage(kFaqPage);
    help_->exec();
  });
  connect(help_.get(), &TFormHelpDlg::aboutRequested, this, [this] { about_->exec(); });
}

ProgramShell::~ProgramShell() = default;

void ProgramShell::StartDialogMode() {
  commandLineMode_ = false;
  main_->FormCreate();
  main_->LoadSettings(setup_.settingsReadPath());
  main_->show();
  main_->Assemble->setFocus();
}

// Keeps the first 255 characters: a line of 300 loses its last 45, a shorter or empty one passes
// whole.
void ProgramShell::StartCommandLineMode(const std::string& commandLine) {
  commandLineMode_ = true;
  RunAssembler(commandLine.substr(0, kCommandLineLimit), "");
}

void ProgramShell::RunAssembler(const std::string& commandLine, const std::string& sourceName) {
  running_ = true;
  cancelRequested_ = false;
  main_->hide();
  CentreOnScreen(*progress_);
  progress_->show();
  progress_->ClearCounts();
  progress_->repaint();
  // An invalid timer makes the first ProcessEvents pump at once, so a Cancel already waiting is
  // seen after the first line.
  sincePump_.invalidate();

  const ObservedRunResult run = RunObservedAssembly(commandLine, sourceName, *setup_.boxes, *this);
  running_ = false;
  exitCode_ = run.exitCode;
  if (run.endedAtOnce) {  // the over-long source name: no result, no settings
    EndProgram(exitCode_);
    return;
  }

  progress_->ProgressBar->SetProgress(100);
  if (!run.quiet) progress_->ShowFinishButtons();
  const ResultLine line = ResultLineFor(run.userAbort, run.result);
  progress_->SetOperation(line.text);
  progress_->SetBarColor(QColor::fromRgb(line.barColor));
  if (run.quiet) QTimer::singleShot(setup_.quietDelayMs, this, [this] { CloseAndExit(); });
}

void ProgramShell::CloseAndExit() {
  // A quiet window closed before its timer fires has already ended the program; the timer's call
  // then stops here.
  if (finished_) return;
  if (!commandLineMode_ && main_->SaveSettingsCheck->isChecked()) {
    const std::filesystem::path file = setup_.settingsWritePath();
    // A failed save is reported, but the program still ends with the run's code.
    if (!main_->SaveSettings(file)) setup_.boxes->ShowErrorBox("Couldn't save the settings to \"" + file.string() + "\".");
  }
  EndProgram(exitCode_);
}

void ProgramShell::EndProgram(int code) {
  // Set before the callback, so a CloseAndExit reached from inside it returns at once.
  finished_ = true;
  exitCode_ = code;
  if (setup_.endProgram) setup_.endProgram(code);
}

// Closing the window while the run goes on stops it as Cancel does.
void ProgramShell::ProgressClosed() {
  if (running_)
    cancelRequested_ = true;
  else
    CloseAndExit();
}

void ProgramShell::SetOperation(const std::string& text) { progress_->SetOperation(text); }
void ProgramShell::SetCurrentFile(const std::string& name) { progress_->SetCurrentFile(name); }
void ProgramShell::SetProgress(int percent) { progress_->SetProgress(percent); }
void ProgramShell::ShowCounts(const RunCounts& counts) { progress_->ShowCounts(counts); }

bool ProgramShell::ProcessEvents() {
  if (!sincePump_.isValid() || sincePump_.elapsed() >= kPumpIntervalMs) {
    QCoreApplication::processEvents();
    // Restarted after the events have run, so the 20 ms count from the end of the last pump.
    sincePump_.start();
  }
  // Read after the pump, so a click handled in this very call already stops the run.
  return cancelRequested_;
}

}  // namespace halvoren::gui
