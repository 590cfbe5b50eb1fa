#include "veldrano/ui/editors/editor_child_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

#include "veldrano/base/path_text.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/mdi_placement.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/system_path.h"

namespace veldrano::editors {

namespace {
// Design places in twips: the BASIC editor at the top left, the assembler
// editor beside it, the options dialog near the top left.
constexpr controls::DesignRect kBasicPlace{0, 0};
constexpr controls::DesignRect kAsmPlace{8850, 0};
constexpr controls::DesignRect kOptionsPlace{60, 60};
}  // namespace

EditorChildWindows::EditorChildWindows(ProjectModel& model) : model_(model) {}

void EditorChildWindows::Attach(QMdiArea* area, MessageBox* messages, EditorWindowHooks hooks) {
  area_ = area;
  messages_ = messages;
  hooks_ = std::move(hooks);
  if (!hooks_.closeAsmEditor) {
    hooks_.closeAsmEditor = [this] {
      // Closed with the BASIC editor, after both questions.
      if (AsmEditorWindow* w = OpenAsmEditorWindow()) {
        w->Unload();
        w->parentWidget()->close();
      }
    };
  }
  if (!hooks_.asmEditorMayClose) {
    hooks_.asmEditorMayClose = [this] {
      AsmEditorWindow* w = OpenAsmEditorWindow();
      return !w || w->AskToClose();
    };
  }
  if (!hooks_.registerLanguages) hooks_.registerLanguages = [this] { RegisterLanguages(); };
  if (!hooks_.showBasicEditor) {
    hooks_.showBasicEditor = [this] {
      if (OpenBasicEditorWindow()) ShowBasicEditor();
    };
  }
  if (!hooks_.showOptions) {
    hooks_.showOptions = [this](const std::string& kind) { ShowOptions(kind, kGeneralOptionsTab); };
  }
  if (area_) connect(area_, &QMdiArea::subWindowActivated, this, &EditorChildWindows::Activated);
}

void EditorChildWindows::Activated(QMdiSubWindow* window) {
  QWidget* active = window ? window->widget() : nullptr;
  if (BasicEditorWindow* w = OpenBasicEditorWindow()) w->SetActive(active == w);
  if (AsmEditorWindow* w = OpenAsmEditorWindow()) w->SetActive(active == w);
}

void EditorChildWindows::DropClosed() {
  if (basic_ && basic_->Unloaded()) basic_.clear();
  if (asm_ && asm_->Unloaded()) asm_.clear();
}

BasicEditorWindow* EditorChildWindows::BasicEditor() {
  DropClosed();
  if (basic_ || !area_ || !messages_) return basic_;
  auto* body = new BasicEditorWindow(model_, *messages_, hooks_);
  body->editor->SetFilesOnDisk(&filesOnDisk_);
  basic_ = body;
  QMdiSubWindow* window = controls::AddChildWindow(*area_, body, kBasicPlace, controls::ChildFrame::Sizable);
  body->Load();
  window->show();
  return basic_;
}

AsmEditorWindow* EditorChildWindows::AsmEditor() {
  DropClosed();
  if (asm_ || !area_) return asm_;
  auto* body = new AsmEditorWindow(model_, messages_, hooks_);
  body->editor->SetFilesOnDisk(&filesOnDisk_);
  asm_ = body;
  QMdiSubWindow* window = controls::AddChildWindow(*area_, body, kAsmPlace, controls::ChildFrame::Sizable);
  const IncludeRefresh refresh = body->Load();
  if (refresh.windowClosed) return nullptr;
  window->show();
  ReportFailedLoads(refresh);
  return asm_;
}

void EditorChildWindows::Report(const std::string& text) {
  if (messages_) messages_->Show(text, "", MessageIcon::Exclamation, MessageButtons::Ok);
}

void EditorChildWindows::ReportFailedLoads(const IncludeRefresh& refresh) {
  for (const auto& failed : refresh.failedLoads) Report(PathAsText(failed.string()) + " - the file could not be read.");
}

bool EditorChildWindows::DeferAsm() const { return !OpenAsmEditorWindow() && NoProcessorChosen(model_); }

void EditorChildWindows::OpenPendingAsm() {
  if (DeferAsm() || (pendingAsmLabel_.empty() && pendingAsmFile_.empty())) return;
  const std::string label = std::exchange(pendingAsmLabel_, {});
  const std::filesystem::path file = std::exchange(pendingAsmFile_, {});
  if (!label.empty()) SetAsmPathLabel(label);
  if (!file.empty()) OpenAsmFile(file);
  if (!file.empty()) SetAsmIncludeTabCaption("P" + vb::LCase(model_.DeviceName) + ".inc");
}

void EditorChildWindows::SetAsmPathLabel(const std::string& path) {
  if (DeferAsm()) {
    pendingAsmLabel_ = path;
    return;
  }
  if (AsmEditorWindow* w = AsmEditor()) w->SetPathLabel(path);
}

void EditorChildWindows::OpenAsmFile(const std::filesystem::path& path) {
  if (DeferAsm()) {
    pendingAsmFile_ = path;
    return;
  }
  LoadAsmFile(path);
}

bool EditorChildWindows::LoadAsmFile(const std::filesystem::path& path) {
  AsmEditorWindow* w = AsmEditor();
  if (!w) return false;
  if (!w->OpenFile(path)) {
    Report(w->editor->OpenProblem());
    return false;
  }
  w->includeTabs->setTabText(0, PathToQt(path.filename().string()));
  return true;
}

void EditorChildWindows::SetAsmIncludeTabCaption(const std::string& caption) {
  if (DeferAsm()) return;  // set when the deferred window opens
  if (AsmEditorWindow* w = AsmEditor()) w->includeTabs->setTabText(1, PathToQt(caption));
}

void EditorChildWindows::OpenBasicFile(const std::filesystem::path& path) {
  BasicEditorWindow* w = BasicEditor();
  if (w && !w->OpenFile(path)) Report(w->editor->OpenProblem());
}

void EditorChildWindows::SetBasicPathLabel(const std::string& path) {
  if (BasicEditorWindow* w = BasicEditor()) w->SetPathLabel(path);
}

namespace {

// Whatever brings an editor forward makes it the active window and gives the
// keyboard to `focus`: keys, Save and Print then go to the editor shown.
void BringEditorForward(QWidget& body, QWidget& focus) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(body.parentWidget())) controls::BringToFront(*sub);
  focus.setFocus(Qt::OtherFocusReason);
}

}  // namespace

void EditorChildWindows::ShowBasicEditor() {
  BasicEditorWindow* w = BasicEditor();
  if (!w) return;
  w->LayOut();
  BringEditorForward(*w, *w->editor);
  OpenPendingAsm();
}

void EditorChildWindows::ShowAsmEditor() {
  AsmEditorWindow* w = AsmEditor();
  if (!w) return;
  BringEditorForward(*w, *w->includeTabs->currentWidget());
}

bool EditorChildWindows::CloseBasicEditor() {
  BasicEditorWindow* w = OpenBasicEditorWindow();
  if (!w || !w->parentWidget()->close()) return !w;
  DropClosed();
  return true;
}

bool EditorChildWindows::AsmEditsMayGo() { return !hooks_.asmEditorMayClose || hooks_.asmEditorMayClose(); }

std::optional<MessageAnswer> EditorChildWindows::AskAboutAsmEdits() {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  if (!w || !w->HoldsEdits()) return std::nullopt;
  return w->AskAboutEdits();
}

std::string EditorChildWindows::BasicPathLabel() {
  BasicEditorWindow* w = OpenBasicEditorWindow();
  return w ? w->PathLabel() : std::string();
}

std::string EditorChildWindows::AsmPathLabel() {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  return w ? w->PathLabel() : pendingAsmLabel_;
}

bool EditorChildWindows::SaveAsmText(const std::filesystem::path& path) {
  AsmEditorWindow* w = AsmEditor();
  return w && w->editor->EditorSaveFile(path, true);
}

void EditorChildWindows::ReloadAsmIncludes() {
  AsmEditorWindow* w = AsmEditor();
  if (!w) return;
  ReportFailedLoads(w->RefreshIncludeTabs());
}

int EditorChildWindows::BasicLineCount() {
  BasicEditorWindow* w = OpenBasicEditorWindow();
  return w ? static_cast<int>(w->editor->EditorLineCount()) : 0;
}

int EditorChildWindows::AsmLineCount() {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  return w ? static_cast<int>(w->editor->EditorLineCount()) : 0;
}

namespace {

void GoToLine(QWidget* body, CodeEditor* editor, int index) {
  BringEditorForward(*body, *editor);
  editor->EditorExecuteCommand(cmd::kScrollToCaret, index);
  editor->EditorSelectLine(index, false);
}

}  // namespace

void EditorChildWindows::GoToBasicLine(int index) {
  if (BasicEditorWindow* w = OpenBasicEditorWindow()) GoToLine(w, w->editor, index);
}

void EditorChildWindows::GoToAsmLine(int index) {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  if (!w) return;
  w->includeTabs->setCurrentIndex(0);
  GoToLine(w, w->editor, index);
}

void EditorChildWindows::SetAsmEditorEnabled(bool enabled) {
  if (AsmEditorWindow* w = OpenAsmEditorWindow()) w->editor->setEnabled(enabled);
}

void EditorChildWindows::ClearIncludeViews() {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  if (!w) return;
  w->LoadIncludeView(1, {});
  w->LoadIncludeView(2, {});
}

void EditorChildWindows::ClearStatementList() {
  if (AsmEditorWindow* w = OpenAsmEditorWindow()) w->ClearStatementList();
}

void EditorChildWindows::AddStatementListEntry(const std::string& text) {
  if (AsmEditorWindow* w = OpenAsmEditorWindow()) w->AddStatementListEntry(text);
}

void EditorChildWindows::AddStatementListEntries(const std::vector<std::string>& texts) {
  if (AsmEditorWindow* w = OpenAsmEditorWindow(); w && !texts.empty()) w->AddStatementListEntries(texts);
}

void EditorChildWindows::SetHighlightedLine(long line) {
  if (BasicEditorWindow* w = OpenBasicEditorWindow()) w->editor->SetHighlightedLine(line);
}

void EditorChildWindows::ShowAsmProgram(const LineBuffer& program) {
  if (AsmEditorWindow* w = AsmEditor()) w->ShowLineBuffer(program);
}

void EditorChildWindows::DeviceLoaded(const DeviceRecords&) { RegisterLanguages(); }

void EditorChildWindows::RegisterLanguages() {
  BasicEditorWindow* basic = OpenBasicEditorWindow();
  if (basic && model_.ToolOpenFlags[kBasicEditorWindow]) RegisterBasicLanguage(model_, *basic->editor);
  AsmEditorWindow* assembler = OpenAsmEditorWindow();
  if (assembler && model_.ToolOpenFlags[kAsmEditorWindow]) RegisterAsmLanguage(model_, *assembler->editor);
}

EditorOptionsDialog* EditorChildWindows::ShowOptions(const std::string& editorKind, int tab) {
  if (!area_) return nullptr;
  editorKind_ = editorKind;
  EditorOptionsDialog* dialog = OpenOptionsDialog();
  if (!dialog) {
    EditorOptionsServices services;
    services.programFolder = hooks_.programFolder;
    services.messages = messages_;
    services.editorOf = [this](EditorTarget target) -> CodeEditor* {
      if (target == EditorTarget::Asm) {
        AsmEditorWindow* w = OpenAsmEditorWindow();
        return w ? w->editor : nullptr;
      }
      BasicEditorWindow* w = OpenBasicEditorWindow();
      return w ? w->editor : nullptr;
    };
    dialog = new EditorOptionsDialog(model_, std::move(services));
    options_ = dialog;
    controls::AddChildWindow(*area_, dialog, kOptionsPlace, controls::ChildFrame::Fixed);
    dialog->Load(editorKind);
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(dialog->parentWidget())) controls::BringToFront(*sub);
  dialog->SelectTab(tab);
  return dialog;
}

void EditorChildWindows::RefreshProjectViews() {
  BasicEditorWindow* w = OpenBasicEditorWindow();
  if (w && model_.ToolOpenFlags[kBasicEditorWindow]) w->FillWindow();
  // The include tabs follow the project's device and path as they change.
  ShowAsmIncludeFiles();
  OpenPendingAsm();
}

void EditorChildWindows::ShowAsmIncludeFiles() {
  AsmEditorWindow* w = OpenAsmEditorWindow();
  if (w && model_.ToolOpenFlags[kAsmEditorWindow]) ReportFailedLoads(w->ShowProjectFiles());
}

}  // namespace veldrano::editors
