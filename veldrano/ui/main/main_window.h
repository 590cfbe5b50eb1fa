#pragma once
// frmMain: the MDI main window. It holds the left panel with the processor
// list, the MDI area, the build summary bar with the status cells, the menus
// and the 500 ms status clock, and runs the program's start-up and shut-down.
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/source_document.h"
#include "veldrano/project/model/project_observer.h"
#include "veldrano/project/model/settings_values.h"
#include "veldrano/ui/main/editor_printing.h"
#include "veldrano/ui/main/main_editors.h"
#include "veldrano/ui/main/status_line.h"

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QTimer;

namespace veldrano {
class Clock;
class MessageBox;
struct DeviceLoadServices;
struct ProjectModel;
}  // namespace veldrano
namespace veldrano::controls {
class cFlatControl;
class cMDISplit;
}  // namespace veldrano::controls

namespace veldrano::ui {

class ChildWindows;
class DeviceViewAccess;
class InterruptWindowAccess;
class PeripheralSheetAccess;
class HelpWindow;
class LeftPanel;
class NoticeWindow;
class PinChartWindow;
class PinWindowAccess;
class ProgressWindow;
class SummaryBar;
class ToolChain;

struct MainWindowServices {
  std::filesystem::path programFolder;
  // Everything after the program's name on the command line: a project source.
  std::string commandLine;
  MessageBox* messages = nullptr;    // Qt message boxes when null
  Clock* clock = nullptr;            // the system clock when null
  ChildWindows* children = nullptr;  // windows of other parts; none when null
  MainEditors* editors = nullptr;    // the source editors; none when null
  PeripheralSheetAccess* sheet = nullptr;  // the peripheral sheet; none when null
  InterruptWindowAccess* interrupts = nullptr;  // the interrupt window; none when null
  PinWindowAccess* pins = nullptr;              // the pin direction tree; none when null
  DeviceViewAccess* deviceView = nullptr;       // the device view; none when null
  // The file dialog (title "Open", "Save" or "Save As"): the chosen path, ""
  // for a cancel. Qt's dialog when empty.
  std::function<std::string(const std::string& title, const std::string& folder)> fileDialog;
  // The font dialog: the chosen font, nullopt for a cancel. Qt's when empty.
  std::function<std::optional<QFont>(const QFont& current)> fontDialog;
  // The print dialog (true: print with the printer's settings). Qt's when empty.
  PrintDialogRunner printDialog;
};

class MainWindow : public QMainWindow, public ProjectObserver {
  Q_OBJECT
 public:
  MainWindow(ProjectModel& model, MainWindowServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up sequence; shows the window unless a command-line project's
  // device cannot be loaded (the caller shows it then).
  void Load();

  // Makes the processor list's text the processor and loads it (list pick, Enter, start-up).
  void ChooseProcessor();
  // One tick of the status clock.
  void ClockTick();
  // After a project or device change: the open windows and the ReOpen caption.
  void RefreshProjectWindows();
  // ReOpen's caption, `prefix` then `path`, and the project it opens.
  void ShowReOpen(const char* prefix, const std::string& path);
  // The pin direction tree built again, while it is loaded.
  void RefreshPinWindow();
  // The peripheral sheet, while it is loaded: unloaded (File Open, ReOpen, a
  // compile) or built again for a new processor.
  void ClosePeripheralSheet();
  void RefreshPeripheralSheet();
  // A compile's call: the HID terminal, while it is open, disconnects.
  void DisconnectHidTerminal();
  // The device view's register map, while that window is loaded.
  void RefreshDeviceView();
  // The Exit command: closes the window, which runs the shut-down sequence.
  void ExitProgram();

  // File commands.
  void LoadNewDoc();
  void OpenProject();
  // ReOpen: the project its caption names (ProjectPath, or after New the
  // project open before).
  void ReopenProject();
  // The Save command: the source, its settings and the assembler editor's
  // program. Saved, or Cancelled when nothing was written (a failure is
  // reported).
  SaveResult SaveDocument();
  // The source and its settings alone: the Yes of a question that names the
  // source; the assembler editor's edits have a question of their own.
  SaveResult SaveSource();
  // The assembler editor's program alone, the Yes of the question that names
  // it: a file another program changed is asked about first.
  SaveResult SaveProgram();
  void SaveDocumentAs();
  // A change in the sheet, the set-up windows or the processor choice since
  // the project's settings were last read or saved.
  bool ProjectSettingsChanged();
  void ClearClipboard();

  // The toolbar's and the left panel's clicks, and Build all.
  void ToolbarClick(int index);
  void LinkClick(int index);
  void BuildAll();
  void ShowAsmEditor();
  void ShowOutputWindow();

  // Edit, Tools, Options and Help commands on the active editor.
  void EditCommand(EditOperation operation);
  void WordCount();
  void FontCommand();
  // Print: the active editor's text (BASIC editor first, then the assembler
  // editor); nothing while neither is active.
  void PrintCommand();
  void PageSetupCommand();
  void OpenWebSite();
  void ShowAbout();
  // The Edit menu as a pop-up at the mouse.
  void Popup();

  // A menu item or menu by its control name; null when there is none.
  QAction* Action(const std::string& name) const;

  // Shared routines that need the main window.
  void ShowHint(int16_t number, const std::string& text);
  void ShowPeripheralPicture(const std::string& caption);
  void ShowHelpContents();

  ProgressWindow& Progress() { return *progress_; }
  NoticeWindow& Notices() { return *notices_; }
  PinChartWindow& PinChart() { return *pinChart_; }
  // Output window, assembler and programmer runners, build summary.
  ToolChain& Tools() { return *tools_; }
  MessageBox& Messages() { return *messages_; }

  QMdiArea* MdiArea() const { return mdi_; }
  LeftPanel* Panel() const { return panel_; }
  SummaryBar* Summary() const { return summary_; }
  QComboBox* ProcessorList() const;
  QAction* ReOpenAction() const { return mnuFileReOpen_; }
  QTimer* ClockTimer() const { return clockTimer_; }
  const std::filesystem::path& HelpFile() const { return helpFile_; }
  // The help shown in a window of the program; null until a desktop without
  // a browser asked for it.
  HelpWindow* HelpPages() const;
  std::string StatusCell() const;
  std::string ActivityCell() const;

  // ProjectObserver
  void ShowProcessorStatus(const std::string& text) override;
  void ShowProcessorName(const std::string& name) override;
  void ReloadOutputWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void ConnectMenuCommands();
  // The file dialog; `filter` null lists project sources.
  std::string ChooseFile(const std::string& title, const std::string& folder, const char* filter = nullptr);
  // Before a project takes the name `source`: when files of that name
  // (the source, its settings file, the build's files, in any letter case)
  // exist and are not the open project's, whether the user lets them go.
  bool AllowedToTakeName(const std::string& source, const std::string& title);
  // When any of `files` exists, whether the user lets it be replaced.
  bool AllowedToReplace(const std::vector<std::string>& files, const std::string& title);
  // Before the source is written to `path`: characters of the text that the
  // file cannot hold are named, and the user says whether they may go.
  bool SourceCharactersMayGo(const std::string& path);
  // Before Build all writes the program anew: edits of the assembler editor
  // never saved are asked about. Yes keeps them under a name the user
  // chooses, No lets them go.
  struct BuildStart {
    bool go = true;
    std::string whyNot;  // why the build was dropped; empty when the question was cancelled
  };
  BuildStart AsmEditsKeptBeforeBuild();
  // The status row and the output say that Build all did not run, and why.
  void ShowBuildNotRun(const std::string& why);
  // Before writing a file the program read or wrote: when another program
  // changed it since, the user keeps the text here, takes the file on disk
  // or stops the command.
  enum class DiskChoice { Write, TakeFromDisk, Stop };
  DiskChoice AskAboutChangeOnDisk(const std::filesystem::path& path);
  // The settings file on disk read again, with the processor it names.
  void TakeSettingsFromDisk();
  // The source (unless taken from disk) and its settings written under `path`,
  // which becomes the project's.
  SaveResult SaveUnder(const std::string& path, bool writeSource, bool writeSettings = true);
  // Save and SaveSource: `withProgram` also writes the assembler editor's program.
  SaveResult SaveProject(bool withProgram);
  // Whether the editor can hold the source's text; when not, says why.
  bool SourceLoadable(const std::string& path);
  // Open and ReOpen after the source is chosen; `readProcessorOnly` for none.
  void LoadChosenProject(const std::string& path, bool clearAsmWhenMissing);
  // Closes the BASIC editor, asking about an unsaved source and about settings
  // the command would drop (also those made while no editor is open); false
  // when the user kept the project open: the asking command stops.
  bool CloseSource();
  // The settings as now held are the project's as on disk (or as new).
  void SettingsInStep();
  MainEditors& Editors();
  void SetStatus(int textNumber);
  void LoadProcessorList();
  void RestorePlacement();
  // false: the project's device did not load and the start-up ends there.
  bool OpenCommandLineProject();
  void Unload();
  void SetActivity(int textNumber);
  void SetBusy(bool busy);
  DeviceLoadServices DeviceServices();

  ProjectModel& model_;
  MainWindowServices services_;
  std::unique_ptr<MessageBox> ownMessages_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<ChildWindows> ownChildren_;
  MessageBox* messages_ = nullptr;
  Clock* clock_ = nullptr;
  ChildWindows* children_ = nullptr;

  QMdiArea* mdi_ = nullptr;
  LeftPanel* panel_ = nullptr;
  SummaryBar* summary_ = nullptr;
  QTimer* clockTimer_ = nullptr;
  QAction* mnuFileReOpen_ = nullptr;
  std::string reopenPath_;  // the project ReOpen names and opens
  std::map<std::string, QAction*> actions_;  // menu items and menus by control name
  QMenu* editMenu_ = nullptr;
  std::unique_ptr<controls::cFlatControl> flatPainter_;
  std::unique_ptr<controls::cMDISplit> splitter_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<NoticeWindow> notices_;
  std::unique_ptr<PinChartWindow> pinChart_;
  std::unique_ptr<ToolChain> tools_;
  EditorPrinting printing_;

  StatusClock statusClock_;
  std::filesystem::path helpFile_;
  QPointer<HelpWindow> helpPages_;
  bool busy_ = false;
  bool listPick_ = false;  // a pick from the processor list is under way
  bool unloaded_ = false;
  // The settings as last read, saved or begun by New.
  SettingsValues settingsInStep_;
  // The last save was refused by a file that could not be read or written
  // (not declined by the user).
  bool saveFailed_ = false;
  // Why the last first save took no name (the user kept the files there); empty otherwise.
  std::string nameRefused_;
};

}  // namespace veldrano::ui
