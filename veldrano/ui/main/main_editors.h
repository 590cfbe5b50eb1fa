#pragma once
// What the main window's File, Edit, Tools and Options commands and Build all
// ask of the two source editors. The program connects it to the editor
// windows; without them every command finds no editor.
#include <QFont>
#include <filesystem>
#include <optional>
#include <string>

#include "veldrano/base/file_identity.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/ui/editors/windows_1252.h"

class QsciScintilla;

namespace veldrano::ui {

// The Edit menu's operations on the active editor.
enum class EditOperation { Undo, Redo, Cut, Copy, Paste, Delete, Find, FindNext, GoTo, SelectAll };

// A compile that stopped before it wrote anything (no processor chosen, the
// source's save cancelled): the last build's files, program and figures stay.
inline bool StoppedBeforeWriting(const compiler::CompileResult& result) {
  using compiler::StopReason;
  return result.outcome == compiler::CompileOutcome::Stopped &&
         (result.reason == StopReason::NoDevice || result.reason == StopReason::SaveCancelled ||
          result.reason == StopReason::MarkedUnsaved);
}

class MainEditors {
 public:
  virtual ~MainEditors() = default;

  // Closes the BASIC editor (asking about an unsaved source); false when the
  // user kept it open: the asking command stops. True when it was not open.
  virtual bool CloseBasicEditor() = 0;
  // Edits of the assembler editor never saved, asked about as closing that
  // editor asks (Yes writes them to the program's file); false when the user
  // kept them: the asking command stops. True without such edits.
  virtual bool AsmEditsMayGo() = 0;
  // The same question, its answer left to the caller; none without such edits.
  virtual std::optional<MessageAnswer> AskAboutAsmEdits() = 0;
  virtual bool BasicEditorLoaded() = 0;
  virtual bool AsmEditorLoaded() = 0;
  // The assembler editor is loaded and holds a program (any text).
  virtual bool HasAsmText() = 0;
  // After a build that failed: the assembler editor's text is no program of
  // the project until the user edits it or a compile or open replaces it.
  virtual void MarkAsmTextOfFailedBuild() = 0;
  virtual bool AsmTextOfFailedBuild() = 0;
  // Shows the BASIC editor (loading an empty, untitled one when closed) in front.
  virtual void ShowBasicEditor() = 0;
  virtual void ShowAsmEditor() = 0;
  // Loads a file into the editor (the window is loaded when needed); false
  // when it could not be read.
  virtual bool OpenBasicFile(const std::filesystem::path& path) = 0;
  virtual bool OpenAsmFile(const std::filesystem::path& path) = 0;
  virtual void ClearAsmText() = 0;
  virtual void ReloadAsmIncludes() = 0;
  virtual std::string BasicPathLabel() = 0;
  virtual void SetBasicPathLabel(const std::string& path) = 0;
  virtual std::string AsmPathLabel() = 0;
  virtual void SetAsmPathLabel(const std::string& path) = 0;
  // What the source's file cannot hold of the BASIC editor's text.
  virtual editors::TextLosses BasicTextLosses() = 0;
  // Writes the editor's text, replacing the file; false when not written.
  virtual bool SaveBasicText(const std::filesystem::path& path) = 0;
  virtual bool SaveAsmText(const std::filesystem::path& path) = 0;

  // The active editor: "BAS", "ASM", or "" when neither editor is active.
  virtual std::string ActiveEditorKind() = 0;
  virtual void RunEditOperation(EditOperation operation) = 0;
  virtual std::string ActiveEditorText() = 0;
  virtual std::optional<QFont> ActiveEditorFont() = 0;
  virtual void SetActiveEditorFont(const QFont& font) = 0;
  // The active editor's control (BASIC before assembler), for printing; null
  // while neither editor is active.
  virtual QsciScintilla* ActiveEditorControl() = 0;
  // The options dialog for the active editor, on "General Options" or
  // (colorSettings) on "Color Settings"; nothing while no editor is active.
  virtual void ShowEditorOptions(bool colorSettings) = 0;

  // The Compile command over the BASIC editor's source.
  virtual compiler::CompileResult Compile() = 0;

  // The project's files as the program last read or wrote them.
  virtual FilesOnDisk& Files() = 0;
};

}  // namespace veldrano::ui

namespace veldrano::ui {

// No editors: nothing loaded, nothing active, nothing compiled.
class NoMainEditors final : public MainEditors {
 public:
  bool CloseBasicEditor() override { return true; }
  bool AsmEditsMayGo() override { return true; }
  std::optional<MessageAnswer> AskAboutAsmEdits() override { return std::nullopt; }
  bool BasicEditorLoaded() override { return false; }
  bool AsmEditorLoaded() override { return false; }
  bool HasAsmText() override { return false; }
  void MarkAsmTextOfFailedBuild() override {}
  bool AsmTextOfFailedBuild() override { return false; }
  void ShowBasicEditor() override {}
  void ShowAsmEditor() override {}
  bool OpenBasicFile(const std::filesystem::path&) override { return false; }
  bool OpenAsmFile(const std::filesystem::path&) override { return false; }
  void ClearAsmText() override {}
  void ReloadAsmIncludes() override {}
  std::string BasicPathLabel() override { return {}; }
  void SetBasicPathLabel(const std::string&) override {}
  std::string AsmPathLabel() override { return {}; }
  void SetAsmPathLabel(const std::string&) override {}
  editors::TextLosses BasicTextLosses() override { return {}; }
  bool SaveBasicText(const std::filesystem::path&) override { return false; }
  bool SaveAsmText(const std::filesystem::path&) override { return false; }
  std::string ActiveEditorKind() override { return {}; }
  void RunEditOperation(EditOperation) override {}
  std::string ActiveEditorText() override { return {}; }
  std::optional<QFont> ActiveEditorFont() override { return std::nullopt; }
  void SetActiveEditorFont(const QFont&) override {}
  QsciScintilla* ActiveEditorControl() override { return nullptr; }
  void ShowEditorOptions(bool) override {}
  compiler::CompileResult Compile() override { return {}; }
  FilesOnDisk& Files() override { return files_; }

 private:
  FilesOnDisk files_;
};

}  // namespace veldrano::ui
