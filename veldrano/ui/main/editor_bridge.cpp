/*
 * Passes calls both ways between the main window and the editor windows, mostly by forwarding them
 * to EditorChildWindows. Attach sets window_ and gives the editors their hooks; until then Compile
 * returns an empty result and the calls that need the main window do nothing. Edit commands look
 * up the active editor afresh each time. During a compile the statement entries gather in
 * statements_, and the program, the list and the include files are shown once it has ended.
 * failedBuildText_ keeps the text a failed build left, for comparing with what the editor holds
 * later.
 */
#include "veldrano/ui/main/editor_bridge.h"

#include <functional>
#include <utility>

#include "veldrano/base/line_buffer.h"
#include "veldrano/base/message_box.h"
#include "veldrano/base/source_document.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/editors/windows_1252.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/main_window.h"
#include "veldrano/ui/main/output_window.h"
#include "veldrano/ui/main/progress_window.h"
#include "veldrano/ui/main/tool_chain.h"

namespace veldrano::ui {

namespace {

// The source as a compile sees it: its save writes the source and its
// settings alone (the build writes the program anew, so nothing of the
// assembler editor's is written or asked about); once saved, the outputs of
// the last build go, so that no image of the earlier text outlives a compile
// that never ends (the program killed meanwhile), and the output window's
// lists are emptied for this build's diagnostics. A save that did not happen
// leaves both.
class SourceClearingOutputs final : public SourceDocument {
 public:
  SourceClearingOutputs(SourceDocument& source, std::function<SaveResult()> save, ToolChain& tools)
      : source_(source), save_(std::move(save)), tools_(tools) {}
  std::vector<std::string> Lines() const override { return source_.Lines(); }
  void ReadLines(const std::function<void(std::string_view)>& take) const override { source_.ReadLines(take); }
  // Goes through save_ and not through source_, so a compile saves by the main window's own route.
  // The result is passed back unchanged.
  SaveResult Save() override {
    const SaveResult result = save_();
    if (result == SaveResult::Saved) {
      tools_.DiscardOutputs();
      tools_.Output().ClearLists();
    }
    return result;
  }

 private:
  SourceDocument& source_;
  std::function<SaveResult()> save_;
  ToolChain& tools_;
};

}  // namespace

// Without a clock the bridge refers to its own systemClock_. A clock that is passed in is held by
// reference, as are the model and the editors, so all of them must outlive the bridge.
EditorBridge::EditorBridge(ProjectModel& model, editors::EditorChildWindows& editors,
                           std::filesystem::path programFolder, Clock* clock)
    : model_(model), editors_(editors), programFolder_(std::move(programFolder)), clock_(clock ? *clock : systemClock_) {}

// The hooks hold the window by reference and look up its panel, tools and messages only when they
// are called, so the window must live as long as the editors can call them.
void EditorBridge::Attach(MainWindow& window) {
  window_ = &window;
  editors::EditorWindowHooks hooks;
  hooks.programFolder = programFolder_;
  hooks.popupEditMenu = [&window] { window.Popup(); };
  hooks.saveDocument = [&window] { return window.SaveDocument(); };
  hooks.saveSource = [&window] { return window.SaveSource(); };
  hooks.saveProgram = [&window] { return window.SaveProgram(); };
  hooks.settingsChanged = [&window] { return window.ProjectSettingsChanged(); };
  hooks.leftPanelColor = [&window] { return window.Panel()->content->palette().color(QPalette::Window); };
  hooks.closeOutputWindow = [&window] { window.Tools().Output().Unload(); };
  editors_.Attach(window.MdiArea(), &window.Messages(), hooks);
  window.Tools().ConnectEditors(this, this);
}

bool EditorBridge::CloseBasicEditor() { return editors_.CloseBasicEditor(); }

bool EditorBridge::AsmEditsMayGo() { return editors_.AsmEditsMayGo(); }

std::optional<MessageAnswer> EditorBridge::AskAboutAsmEdits() { return editors_.AskAboutAsmEdits(); }

// Needs both the window and its open flag in the model; a window that exists while the flag is off
// does not count as loaded.
bool EditorBridge::BasicEditorLoaded() {
  return editors_.OpenBasicEditorWindow() != nullptr && model_.ToolOpenFlags[editors::kBasicEditorWindow];
}

bool EditorBridge::AsmEditorLoaded() { return editors_.OpenAsmEditorWindow() != nullptr; }

bool EditorBridge::HasAsmText() {
  editors::AsmEditorWindow* w = editors_.OpenAsmEditorWindow();
  return w && w->editor->length() > 0;
}

// Keeps a full copy of the text and not a changed flag, so an edit that is undone again still
// counts as the failed build's text. Without an editor window the mark is dropped.
void EditorBridge::MarkAsmTextOfFailedBuild() {
  editors::AsmEditorWindow* w = editors_.OpenAsmEditorWindow();
  failedBuildText_ = w ? std::optional(w->editor->Text()) : std::nullopt;
}

// False without a window or a mark; otherwise the whole text must be equal, so a single added
// space is enough to make it false.
bool EditorBridge::AsmTextOfFailedBuild() {
  editors::AsmEditorWindow* w = editors_.OpenAsmEditorWindow();
  return w && failedBuildText_ && w->editor->Text() == *failedBuildText_;
}

void EditorBridge::ShowBasicEditor() { editors_.ShowBasicEditor(); }

void EditorBridge::ShowAsmEditor() { editors_.ShowAsmEditor(); }

bool EditorBridge::OpenBasicFile(const std::filesystem::path& path) {
  editors::BasicEditorWindow* w = editors_.BasicEditor();
  return w && w->OpenFile(path);
}

// A load that fails keeps the mark of the failed build. One that succeeds drops it, because the
// text now comes from a file, even if it happens to be the same.
bool EditorBridge::OpenAsmFile(const std::filesystem::path& path) {
  if (!editors_.LoadAsmFile(path)) return false;
  failedBuildText_.reset();
  return true;
}

void EditorBridge::ClearAsmText() {
  if (editors::AsmEditorWindow* w = editors_.OpenAsmEditorWindow()) w->editor->SetText("");
}

void EditorBridge::ReloadAsmIncludes() { editors_.ReloadAsmIncludes(); }

std::string EditorBridge::BasicPathLabel() { return editors_.BasicPathLabel(); }

void EditorBridge::SetBasicPathLabel(const std::string& path) { editors_.SetBasicPathLabel(path); }

void EditorBridge::SetAsmPathLabel(const std::string& path) { editors_.SetAsmPathLabel(path); }

editors::TextLosses EditorBridge::BasicTextLosses() {
  editors::BasicEditorWindow* w = editors_.OpenBasicEditorWindow();
  return w ? editors::CharactersTheFileLoses(w->editor->text()) : editors::TextLosses();
}

bool EditorBridge::SaveBasicText(const std::filesystem::path& path) {
  editors::BasicEditorWindow* w = editors_.OpenBasicEditorWindow();
  return w && w->editor->EditorSaveFile(path, true);
}

bool EditorBridge::SaveAsmText(const std::filesystem::path& path) { return editors_.SaveAsmText(path); }

// Gives "BAS", "ASM" or the empty text when neither editor is active. The BASIC editor is asked
// first and wins if both report themselves active. The other active-editor calls rest on this
// answer.
std::string EditorBridge::ActiveEditorKind() {
  if (editors::BasicEditorWindow* w = editors_.OpenBasicEditorWindow(); w && w->WindowActiveFlag()) return "BAS";
  if (editors::AsmEditorWindow* w = editors_.OpenAsmEditorWindow(); w && w->WindowActiveFlag()) return "ASM";
  return {};
}

editors::CodeEditor* EditorBridge::ActiveEditor() {
  const std::string kind = ActiveEditorKind();
  // No null check is needed here: the kind is only given for a window that was just found open.
  if (kind == "BAS") return editors_.OpenBasicEditorWindow()->editor;
  if (kind == "ASM") return editors_.OpenAsmEditorWindow()->editor;
  return nullptr;
}

// Does nothing while no editor is active, so menu commands may call it at any time.
void EditorBridge::RunEditOperation(EditOperation operation) {
  editors::CodeEditor* e = ActiveEditor();
  if (!e) return;
  switch (operation) {
    case EditOperation::Undo: e->EditorUndo(); break;
    case EditOperation::Redo: e->EditorRedo(); break;
    case EditOperation::Cut: e->EditorCut(); break;
    case EditOperation::Copy: e->EditorCopy(); break;
    case EditOperation::Paste: e->EditorPaste(); break;
    case EditOperation::Delete: e->EditorDelete(); break;
    case EditOperation::Find: e->EditorExecuteCommand(editors::cmd::kFind); break;
    case EditOperation::FindNext: e->EditorExecuteCommand(editors::cmd::kFindNext); break;
    case EditOperation::GoTo: e->EditorExecuteCommand(editors::cmd::kGoToLine); break;  // asks for the line
    case EditOperation::SelectAll: e->EditorExecuteCommand(editors::cmd::kSelectAll); break;
  }
  // The miss is looked at only after a search, so that a Cut or Paste following a failed Find does
  // not bring up the message again. The text sought is turned into Windows-1252 bytes, which is
  // what the messages are made of.
  const bool searched = operation == EditOperation::Find || operation == EditOperation::FindNext;
  if (searched && e->FindMissed() && window_) {
    window_->Messages().Show("Cannot find \"" + editors::EncodeWindows1252(e->FindText()) + "\".", "Find",
                             MessageIcon::Information, MessageButtons::Ok);
  }
}

std::string EditorBridge::ActiveEditorText() {
  editors::CodeEditor* e = ActiveEditor();
  return e ? e->Text() : std::string();
}

std::optional<QFont> EditorBridge::ActiveEditorFont() {
  editors::CodeEditor* e = ActiveEditor();
  if (!e) return std::nullopt;
  return e->EditorFont();
}

void EditorBridge::SetActiveEditorFont(const QFont& font) {
  if (editors::CodeEditor* e = ActiveEditor()) e->SetEditorFont(font);
}

QsciScintilla* EditorBridge::ActiveEditorControl() { return ActiveEditor(); }

void EditorBridge::ShowEditorOptions(bool colorSettings) {
  const std::string kind = ActiveEditorKind();
  if (kind.empty()) return;
  editors_.ShowOptions(kind, colorSettings ? editors::kColorSettingsTab : editors::kGeneralOptionsTab);
}

// Compiles the BASIC editor's source into a local line buffer and then brings the editor windows
// up to date. The bridge passes itself to the compiler as its window side, so ClearStatementList,
// AddStatementListEntry and the progress calls arrive here while CompileProject is still running.
compiler::CompileResult EditorBridge::Compile() {
  editors::BasicEditorWindow* source = editors_.BasicEditor();
  if (!source || !window_) return {};
  MemoryLineBuffer program;
  MainWindow& window = *window_;
  // Stands in for the source, so that the compiler's save also discards the old outputs and
  // empties the lists. It refers to the editor window and the tools, and lives only for this call.
  SourceClearingOutputs document(*source, [&window] { return window.SaveSource(); }, window.Tools());
  compiler::Compiler c(model_, compiler::CompilerIo{program, window_->Tools(), window_->Progress(),
                                                    window_->Messages(), document, clock_, *window_, *this,
                                                    programFolder_, &editors_});
  const compiler::CompileResult result = compiler::CompileProject(c, false);
  // Nothing was written, so the program in view, the include files and the failed build's mark all
  // stay as they were.
  if (StoppedBeforeWriting(result)) return result;
  // From here on the build counts as a new one, and the mark of an earlier failure no longer
  // applies.
  failedBuildText_.reset();
  if (result.reason == compiler::StopReason::Aborted) {
    // Stopped by the user: the build ends at once, with no half-made
    // program in view and none of an earlier source left there.
    editors_.ShowAsmProgram(MemoryLineBuffer());
    // Entries gathered before the stop are thrown away, or they would turn up among those of a
    // later compile.
    statements_.clear();
  } else {
    // A completed compile is shown even if its program is empty. One that ended otherwise is shown
    // only if it produced lines: with a Count of 0 the assembler editor keeps its text.
    if (result.outcome == compiler::CompileOutcome::Completed || program.Count() > 0) {
      editors_.ShowAsmProgram(program);
    }
    // The compile's statement list, in one step.
    editors_.AddStatementListEntries(std::exchange(statements_, {}));
  }
  // The compile wrote the include files, whether or not it ended in errors.
  editors_.ShowAsmIncludeFiles();
  return result;
}

FilesOnDisk& EditorBridge::Files() { return editors_.Files(); }

int EditorBridge::BasicLineCount() { return editors_.BasicLineCount(); }
void EditorBridge::GoToBasicLine(int index) { editors_.GoToBasicLine(index); }
int EditorBridge::AsmLineCount() { return editors_.AsmLineCount(); }
void EditorBridge::GoToAsmLine(int index) { editors_.GoToAsmLine(index); }
std::string EditorBridge::AsmPathLabel() { return editors_.AsmPathLabel(); }

void EditorBridge::SetAsmEditorEnabled(bool enabled) { editors_.SetAsmEditorEnabled(enabled); }
void EditorBridge::ClearIncludeViews() { editors_.ClearIncludeViews(); }
// Empties both the entries still waiting and the list on screen; clearing only the list would let
// the waiting ones come back when the compile ends.
void EditorBridge::ClearStatementList() {
  statements_.clear();
  editors_.ClearStatementList();
}
// Only stores the entry. Compile hands over the whole list at its end, which spares the window an
// update per entry.
void EditorBridge::AddStatementListEntry(const std::string& text) { statements_.push_back(text); }
void EditorBridge::SetHighlightedLine(long line) { editors_.SetHighlightedLine(line); }

void EditorBridge::ShowProgressWindow() {
  if (window_) window_->Progress().Show();
}

void EditorBridge::ShowAbortButton() {
  if (window_) window_->Progress().ShowAbortButton();
}

void EditorBridge::CloseProgressWindow() {
  if (window_) window_->Progress().Finish();
}

void EditorBridge::ClosePeripheralSheet() {
  if (window_) window_->ClosePeripheralSheet();
}

void EditorBridge::DisconnectHidTerminal() {
  if (window_) window_->DisconnectHidTerminal();
}

void EditorBridge::RefreshPinWindow() {
  if (window_) window_->RefreshPinWindow();
}

void EditorBridge::RefreshDeviceView() {
  if (window_) window_->RefreshDeviceView();
}

}  // namespace veldrano::ui
