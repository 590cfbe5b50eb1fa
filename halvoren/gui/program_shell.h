#pragma once
// The program's windows and its one run: the dialog in dialog mode, the
// progress window for the run, the result, and the end of the program.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QObject>

#include "about_form.h"
#include "help_form.h"
#include "main_form.h"
#include "halvoren/run/message_boxes.h"
#include "observed_run.h"
#include "progress_form.h"

namespace halvoren::gui {

struct ShellSetup {
  std::function<std::filesystem::path()> settingsReadPath;
  std::function<std::filesystem::path()> settingsWritePath;
  MessageBoxes* boxes = nullptr;
  // Ends the program with an exit code (the application's event loop).
  std::function<void(int)> endProgram;
  int quietDelayMs = 500;
};

class ProgramShell : public QObject, private RunObserver {
 public:
  explicit ProgramShell(ShellSetup setup);
  ~ProgramShell() override;

  // No arguments: the dialog with the saved choices.
  void StartDialogMode();
  // Arguments: the run at once with the process's command line.
  void StartCommandLineMode(const std::string& commandLine);

  void RunAssembler(const std::string& commandLine, const std::string& sourceName);
  void CloseAndExit();

  bool Running() const { return running_; }
  bool Finished() const { return finished_; }
  int ExitCode() const { return exitCode_; }

  TFormMain& Main() { return *main_; }
  TFormProgress& Progress() { return *progress_; }
  TFormHelpDlg& HelpDlg() { return *help_; }
  TFormAbout& About() { return *about_; }

 private:
  void SetOperation(const std::string& text) override;
  void SetCurrentFile(const std::string& name) override;
  void SetProgress(int percent) override;
  void ShowCounts(const RunCounts& counts) override;
  bool ProcessEvents() override;

  void ProgressClosed();
  void EndProgram(int code);

  ShellSetup setup_;
  std::unique_ptr<TFormMain> main_;
  std::unique_ptr<TFormProgress> progress_;
  std::unique_ptr<TFormHelpDlg> help_;
  std::unique_ptr<TFormAbout> about_;
  bool commandLineMode_ = false;
  bool running_ = false;
  bool cancelRequested_ = false;
  bool finished_ = false;
  int exitCode_ = 0;
  QElapsedTimer sincePump_;
};

}  // namespace halvoren::gui
