#pragma once
// Joins the editor windows to the main window: the main window's commands,
// the tool chain's and the output window's calls, a compile's window calls
// and the editors' hooks all reach EditorChildWindows through here.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/clock.h"
#include "veldrano/compiler/core/compile_windows.h"
#include "veldrano/ui/main/asm_editor_access.h"
#include "veldrano/ui/main/editor_navigator.h"
#include "veldrano/ui/main/main_editors.h"

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::editors {
class CodeEditor;
class EditorChildWindows;
}  // namespace veldrano::editors

namespace veldrano::ui {

class MainWindow;

class EditorBridge final : public MainEditors,
                           public EditorNavigator,
                           public AsmEditorAccess,
                           public compiler::CompileWindows {
 public:
  EditorBridge(ProjectModel& model, editors::EditorChildWindows& editors, std::filesystem::path programFolder,
               Clock* clock = nullptr);

  // After the main window is made and before its Load: the editors' hooks,
  // their MDI area and the tool chain's side.
  void Attach(MainWindow& window);

  // MainEditors
  bool CloseBasicEditor() override;
  bool AsmEditsMayGo() override;
  std::optional<MessageAnswer> AskAboutAsmEdits() override;
  bool BasicEditorLoaded() override;
  bool AsmEditorLoaded() override;
  bool HasAsmText() override;
  void MarkAsmTextOfFailedBuild() override;
  bool AsmTextOfFailedBuild() override;
  void ShowBasicEditor() override;
  void ShowAsmEditor() override;
  bool OpenBasicFile(const std::filesystem::path& path) override;
  bool OpenAsmFile(const std::filesystem::path& path) override;
  void ClearAsmText() override;
  void ReloadAsmIncludes() override;
  std::string BasicPathLabel() override;
  void SetBasicPathLabel(const std::string& path) override;
  void SetAsmPathLabel(const std::string& path) override;
  editors::TextLosses BasicTextLosses() override;
  bool SaveBasicText(const std::filesystem::path& path) override;
  bool SaveAsmText(const std::filesystem::path& path) override;
  std::string ActiveEditorKind() override;
  void RunEditOperation(EditOperation operation) override;
  std::string ActiveEditorText() override;
  std::optional<QFont> ActiveEditorFont() override;
  void SetActiveEditorFont(const QFont& font) override;
  QsciScintilla* ActiveEditorControl() override;
  void ShowEditorOptions(bool colorSettings) override;
  compiler::CompileResult Compile() override;
  FilesOnDisk& Files() override;

  // EditorNavigator
  int BasicLineCount() override;
  void GoToBasicLine(int index) override;
  int AsmLineCount() override;
  void GoToAsmLine(int index) override;

  // AsmEditorAccess (shared with MainEditors)
  std::string AsmPathLabel() override;

  // CompileWindows
  void SetAsmEditorEnabled(bool enabled) override;
  void ClearIncludeViews() override;
  void ClearStatementList() override;
  void AddStatementListEntry(const std::string& text) override;
  void SetHighlightedLine(long line) override;
  void ShowProgressWindow() override;
  void ShowAbortButton() override;
  void CloseProgressWindow() override;
  void ClosePeripheralSheet() override;
  void DisconnectHidTerminal() override;
  void RefreshPinWindow() override;
  void RefreshDeviceView() override;

 private:
  editors::CodeEditor* ActiveEditor();

  ProjectModel& model_;
  editors::EditorChildWindows& editors_;
  std::filesystem::path programFolder_;
  SystemClock systemClock_;
  Clock& clock_;
  MainWindow* window_ = nullptr;
  // The entries a compile adds to the statement list, shown when it ends.
  std::vector<std::string> statements_;
  // The assembler editor's text as a failed build left it.
  std::optional<std::string> failedBuildText_;
};

}  // namespace veldrano::ui
