#pragma once
// The editors as the main window's child windows: creates the BASIC and the
// assembler editor in the MDI area on demand and answers the main window's
// hook calls for them.
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>

#include "veldrano/ui/editors/asm_editor_window.h"
#include "veldrano/ui/editors/basic_editor_window.h"
#include "veldrano/ui/editors/editor_options_dialog.h"
#include "veldrano/ui/editors/editor_window_hooks.h"
#include "veldrano/ui/main/child_windows.h"

class QMdiArea;
class QMdiSubWindow;

namespace veldrano::editors {

class EditorChildWindows : public QObject, public ui::ChildWindows {
  Q_OBJECT
 public:
  explicit EditorChildWindows(ProjectModel& model);

  // The main window's MDI area and message boxes, once they exist.
  void Attach(QMdiArea* area, MessageBox* messages, EditorWindowHooks hooks = {});

  // The windows, loaded on first use (the assembler editor may close itself
  // during its load when no processor is chosen: then null).
  BasicEditorWindow* BasicEditor();
  AsmEditorWindow* AsmEditor();
  // The loaded windows; a window that closed counts as gone at once, though
  // its deletion comes later.
  BasicEditorWindow* OpenBasicEditorWindow() const { return basic_ && !basic_->Unloaded() ? basic_.data() : nullptr; }
  AsmEditorWindow* OpenAsmEditorWindow() const { return asm_ && !asm_->Unloaded() ? asm_.data() : nullptr; }

  // Closes the BASIC editor (and with it the output window and the assembler
  // editor); false when the user kept it open by a save that did not happen:
  // the New, Open or Exit command that asked stops there. True when not open.
  bool CloseBasicEditor();
  // The assembler editor's edits never saved, asked about as its close asks
  // (Yes writes them to the program's file); false when the user kept them.
  bool AsmEditsMayGo();
  // The same question, answered by the caller: none without such edits.
  std::optional<MessageAnswer> AskAboutAsmEdits();

  // What the tool chain and the output window ask of the editors.
  std::string BasicPathLabel();
  std::string AsmPathLabel();
  // Loads a program into the assembler editor; false (and said why) when it
  // cannot be held.
  bool LoadAsmFile(const std::filesystem::path& path);
  // false when the text could not be written (the old file is kept).
  bool SaveAsmText(const std::filesystem::path& path);
  // The assembler editor's RefreshIncludeTabs; files that exist but could not
  // be read are reported.
  void ReloadAsmIncludes();
  // The same rebuild, the window left where it is (after a compile, which
  // writes the project include and the array macro file).
  void ShowAsmIncludeFiles();
  int BasicLineCount();
  int AsmLineCount();
  // Brings the editor to the front with the caret on line `index` (from 0).
  void GoToBasicLine(int index);
  void GoToAsmLine(int index);

  // What a compile asks of the editors (the names of the compiler's window hooks).
  void SetAsmEditorEnabled(bool enabled);
  void ClearIncludeViews();
  void ClearStatementList();
  void AddStatementListEntry(const std::string& text);
  void AddStatementListEntries(const std::vector<std::string>& texts);
  void SetHighlightedLine(long line);
  // After a compile: the generated program from the compiler's line buffer.
  void ShowAsmProgram(const LineBuffer& program);

  // ChildWindows
  void SetAsmPathLabel(const std::string& path) override;
  void OpenAsmFile(const std::filesystem::path& path) override;
  void SetAsmIncludeTabCaption(const std::string& caption) override;
  void OpenBasicFile(const std::filesystem::path& path) override;
  void SetBasicPathLabel(const std::string& path) override;
  void ShowBasicEditor() override;
  // The assembler editor in front, its current tab taking the keys.
  void ShowAsmEditor();
  void RefreshProjectViews() override;
  void DeviceLoaded(const DeviceRecords& device) override;

  // The options dialog for an editor kind ("ASM" the assembler editor, any
  // other the BASIC editor) on tab kGeneralOptionsTab or kColorSettingsTab.
  // A dialog already open is brought forward and keeps the editor it serves.
  EditorOptionsDialog* ShowOptions(const std::string& editorKind, int tab);
  // The files the editors and the File commands read and wrote, as they were then.
  FilesOnDisk& Files() { return filesOnDisk_; }
  EditorOptionsDialog* OpenOptionsDialog() const {
    return options_ && !options_->Unloaded() ? options_.data() : nullptr;
  }
  // EditorKind: the kind the last opener asked for.
  const std::string& EditorKind() const { return editorKind_; }

  // The languages of the open editors built again from the project: the
  // BASIC editor's, then the assembler editor's, each while its window is open.
  void RegisterLanguages();

 private:
  void Report(const std::string& text);
  void ReportFailedLoads(const IncludeRefresh& refresh);
  // The assembler editor closes itself while no processor is chosen; what the
  // main window asks of it before the project's device is loaded waits here.
  bool DeferAsm() const;
  void OpenPendingAsm();
  void Activated(QMdiSubWindow* window);
  // Forgets the windows that closed.
  void DropClosed();

  ProjectModel& model_;
  QPointer<QMdiArea> area_;
  MessageBox* messages_ = nullptr;
  EditorWindowHooks hooks_;
  FilesOnDisk filesOnDisk_;
  QPointer<BasicEditorWindow> basic_;
  QPointer<AsmEditorWindow> asm_;
  QPointer<EditorOptionsDialog> options_;
  std::string editorKind_;
  std::string pendingAsmLabel_;
  std::filesystem::path pendingAsmFile_;
};

}  // namespace veldrano::editors
