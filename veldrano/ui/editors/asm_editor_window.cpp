/*
 * Shows an assembler program in an editable tab next to read-only views of its include files, and
 * guards unsaved edits when the window closes. Load lays the window out, registers the language
 * and fills it; filling applies the editor settings and rebuilds the include tabs from the project
 * model. Without a device name the rebuild unloads and closes the window instead, which callers
 * learn from the returned IncludeRefresh. The toolbar frame's caption doubles as storage for the
 * program's path, which saving and the close question read back.
 */
#include "veldrano/ui/editors/asm_editor_window.h"

#include <QCloseEvent>
#include <QTabBar>
#include <optional>

#include "common/profile_file.h"
#include "veldrano/base/message_box.h"
#include "veldrano/editors/editor_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/editor_settings_loader.h"
#include "veldrano/ui/editors/include_paths.h"
#include "veldrano/ui/editors/system_path.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {

using controls::TwipsToPixels;

namespace {

constexpr std::array<const char*, 3> kPanelTexts = {"Line:", "Col:", "Total lines:"};

// Tab n > 0 shows include view n - 1.
constexpr int kDeviceIncludeTab = 1;
// This tab and the next stay hidden until a rebuild has loaded their file.
constexpr int kProjectIncludeTab = 2;
constexpr int kMacroFileTab = 3;

// The error_code overload keeps a missing or unreachable path from throwing; such a path simply
// counts as no file.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Builds the child widgets first and connects them last. The initial size of 8340 x 4950 twips
// comes to 556 x 330 pixels.
AsmEditorWindow::AsmEditorWindow(ProjectModel& model, MessageBox* messages, EditorWindowHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), messages_(messages), hooks_(std::move(hooks)) {
  setObjectName("form12");
  resize(TwipsToPixels(8340), TwipsToPixels(4950));
  toolbar = new EditorToolbar("Basic", false, this, this);
  includeTabs = new QTabWidget(this);
  includeTabs->setDocumentMode(true);
  QFont tabFont("DejaVu Sans Mono", 9);
  includeTabs->tabBar()->setFont(tabFont);
  editor = new CodeEditor;
  // The editor has to be added first: TabSwitched takes index 0 for the program, and view i lands
  // on tab i + 1.
  includeTabs->addTab(editor, QStringLiteral("   "));
  QFont viewFont("DejaVu Sans Mono", 10);
  viewFont.setStyleHint(QFont::Monospace);
  for (int i = 0; i < kIncludeViewCount; ++i) {
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(viewFont);
    includeViews[static_cast<std::size_t>(i)] = view;
    includeTabs->addTab(view, i < 2 ? QStringLiteral("   ") : QStringLiteral("Tab 3"));
  }
  // The project include and the macro file show once a rebuild finds them.
  SetTabShown(kProjectIncludeTab, false);
  SetTabShown(kMacroFileTab, false);
  statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(true);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i] = new QLabel(QString::fromLatin1(kPanelTexts[i]), statusBar);
    panels[i]->setMinimumWidth(90);
    statusBar->addWidget(panels[i]);
  }

  connect(toolbar, &EditorToolbar::ButtonClicked, this, &AsmEditorWindow::ToolbarClick);
  // QComboBox emits activated only for a choice by the user, so filling or clearing the list from
  // code does not move the caret.
  connect(toolbar->handlerList, &QComboBox::activated, this, [this](int) { JumpToStatement(); });
  connect(includeTabs, &QTabWidget::currentChanged, this, &AsmEditorWindow::TabSwitched);
  // A running count, not a flag: nothing in this class sets it back.
  connect(editor, &CodeEditor::TextChanged, this, [this] { ++model_.compiler.AsmEditorChangeCount; });
  connect(editor, &CodeEditor::CaretMoved, this, &AsmEditorWindow::ShowCaret);
  connect(editor, &CodeEditor::MouseDown, this, [this](int button, int, int, int) {
    if (button == 2 && hooks_.popupEditMenu) hooks_.popupEditMenu();
  });
}

AsmEditorWindow::~AsmEditorWindow() = default;

IncludeRefresh AsmEditorWindow::Load() {
  LayOut();
  editor->SetText("");
  RegisterAsmLanguage(model_, *editor);
  IncludeRefresh refresh = FillWindow();
  // Unload has already run in this case. Going on would mark the closed window as open again in
  // the model and attach a new flat control to it.
  if (refresh.windowClosed) return refresh;
  model_.ToolOpenFlags[kAsmEditorWindow] = true;
  flat_ = std::make_unique<controls::cFlatControl>();
  flat_->Attach(toolbar->handlerList);
  flat_->SetFlatStyle(2);
  // Without the hook the strip falls back to a fixed light beige.
  toolbar->SetBackColor(hooks_.leftPanelColor ? hooks_.leftPanelColor() : QColor(0xEC, 0xE9, 0xD8));
  return refresh;
}

IncludeRefresh AsmEditorWindow::FillWindow() {
  // Set before the work starts, so that a later SetActive does not fill the window a second time.
  filledFlag_ = true;
  LoadEditorSettings(model_, hooks_.programFolder, EditorTarget::Asm, *editor);
  IncludeRefresh refresh = RefreshIncludeTabs();
  if (!refresh.windowClosed) includeTabs->setCurrentIndex(0);
  return refresh;
}

void AsmEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// Places the strip on top, the status bar at the bottom and the tabs between them. With a strip of
// 30 pixels, a bar of 20 and a window 40 high, 40 is below 50: the bar is hidden and the tab
// height of -10 is raised to 0.
void AsmEditorWindow::LayOut() {
  const int stripHeight = TwipsToPixels(EditorToolbar::StripHeightTwips());
  const int barHeight = statusBar->sizeHint().height();
  toolbar->setGeometry(0, 0, width(), stripHeight);
  // Rolled up, the window is little more than its strip: the status bar
  // goes rather than cover the strip and its images.
  statusBar->setVisible(height() >= stripHeight + barHeight);
  statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
  includeTabs->setGeometry(0, stripHeight, width(), std::max(0, height() - barHeight - stripHeight));
  toolbar->raise();
  toolbar->frame->KeepRestoreSize();
}

// The indexes follow the toolbar's buttons; one without a case here, or whose hook is not set,
// does nothing.
void AsmEditorWindow::ToolbarClick(int index) {
  switch (index) {
    case 0:
      if (hooks_.showOptions) hooks_.showOptions("ASM");
      break;
    case 1: editor->EditorExecuteCommand(cmd::kBookmarkToggle); break;
    case 2: editor->EditorExecuteCommand(cmd::kBookmarkPrevious); break;
    case 3: editor->EditorExecuteCommand(cmd::kBookmarkNext); break;
    case 4:
      if (hooks_.showBasicEditor) hooks_.showBasicEditor();
      break;
    default: break;
  }
}

void AsmEditorWindow::ShowCaret() {
  const EditorSelectionInfo s = editor->EditorSelection(true);
  panels[2]->setText(QStringLiteral("Total lines: %1").arg(editor->EditorLineCount()));
  panels[0]->setText(QStringLiteral("Lines: %1").arg(s.StartLineNo));
  panels[1]->setText(QStringLiteral("Cols: %1").arg(s.StartColNo));
}

// The list jumps within the program on tab 0, so it is disabled while an include view is in front.
void AsmEditorWindow::TabSwitched(int index) { toolbar->handlerList->setEnabled(index == 0); }

void AsmEditorWindow::SetTabShown(int tab, bool shown) { includeTabs->setTabVisible(tab, shown); }

// Copies the whole buffer into a vector before the editor gets it, then refreshes the status
// panels, whose line total may have changed.
void AsmEditorWindow::ShowLineBuffer(const LineBuffer& buffer) {
  std::vector<std::string> lines;
  const std::size_t count = buffer.Count();
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(buffer.Get(i));
  editor->ShowLines(lines);
  ShowCaret();
}

bool AsmEditorWindow::OpenFile(const std::filesystem::path& path) {
  if (!editor->EditorOpenFile(path)) return false;
  // The entries belong to the program shown before, so they go once the new one has been read;
  // after a failed read they stay.
  ClearStatementList();
  ShowCaret();
  return true;
}

void AsmEditorWindow::SetPathLabel(const std::string& path) {
  toolbar->frame->SetCaption(PathToQt(path));
}

// Reads the path back from the caption, so SetPathLabel decides where AskToClose writes when no
// saveProgram hook is set.
std::string AsmEditorWindow::PathLabel() const { return PathFromQt(toolbar->frame->Caption()); }

void AsmEditorWindow::ClearStatementList() { toolbar->handlerList->clear(); }

void AsmEditorWindow::AddStatementListEntry(const std::string& text) {
  toolbar->handlerList->addItem(DecodeWindows1252(text));
}

// Decodes everything first and hands the combo box one list, which avoids an insertion per entry.
void AsmEditorWindow::AddStatementListEntries(const std::vector<std::string>& texts) {
  QStringList entries;
  entries.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) entries.push_back(DecodeWindows1252(text));
  toolbar->handlerList->addItems(entries);
}

void AsmEditorWindow::JumpToStatement() {
  // The entries were decoded from Windows-1252 for display; encoding the chosen one again lets it
  // be compared with the editor's lines byte for byte.
  const std::string wanted = EncodeWindows1252(toolbar->handlerList->currentText());
  if (wanted.empty()) return;
  const long count = editor->EditorLineCount();
  for (long i = 0; i < count; ++i) {
    // A match anywhere in the line counts, and the search stops at the first one. Line numbers
    // start at 0 here.
    if (editor->EditorGetLine(i).find(wanted) != std::string::npos) {
      editor->EditorExecuteCommand(cmd::kGoToLine, i);
      editor->EditorExecuteCommand(cmd::kScrollToCaret, i);
      return;
    }
  }
}

bool AsmEditorWindow::LoadIncludeView(int index, const std::filesystem::path& path) {
  if (index < 0 || index >= kIncludeViewCount) return false;
  QPlainTextEdit* view = includeViews[static_cast<std::size_t>(index)];
  view->setReadOnly(true);
  if (path.empty()) {
    view->clear();
    return true;
  }
  const auto bytes = common::ReadFileBytes(path);
  // A failed read returns before the view is touched, so its earlier text remains.
  if (!bytes) return false;
  view->setPlainText(FileBytesToEditorText(*bytes));
  return true;
}

IncludeRefresh AsmEditorWindow::RefreshIncludeTabs() {
  IncludeRefresh refresh = ShowProjectFiles();
  if (refresh.windowClosed) return refresh;
  // The host can be this window itself, which is not raised here.
  if (QWidget* host = toolbar->frame->Host(); host && host != this) host->raise();
  return refresh;
}

IncludeRefresh AsmEditorWindow::ShowProjectFiles() {
  IncludeRefresh refresh;
  if (model_.DeviceName.empty()) {
    refresh.windowClosed = true;
    // Unload comes before the close: it sets unloaded_, so if the host is this window, its
    // closeEvent finds no edits to ask about and accepts.
    Unload();
    if (QWidget* host = toolbar->frame->Host()) host->close();
    return refresh;
  }
  const IncludePaths paths = IncludePathsFor(model_.ProjectPath, model_.DeviceName);

  // Each file is loaded on its own: one that fails leaves the others to load.
  // Before the first build has copied the device include beside the project,
  // the view shows the text the build will copy, never another device's.
  deviceIncludePath_ = paths.deviceInclude;
  if (!model_.ProjectPath.empty() && IsFile(deviceIncludePath_)) {
    if (!LoadIncludeView(0, deviceIncludePath_)) refresh.failedLoads.push_back(deviceIncludePath_);
  } else {
    const std::optional<std::string> text = DeviceIncludeText(model_.DeviceName, hooks_.programFolder);
    // When no text is found for the device, the view is emptied rather than left with earlier
    // text.
    includeViews[0]->setPlainText(FileBytesToEditorText(text.value_or(std::string())));
  }
  includeViews[0]->setReadOnly(true);

  SetPathLabel(paths.asmPath);

  if (!model_.ProjectPath.empty()) {
    const std::array<std::pair<int, const std::filesystem::path*>, 2> optional = {
        {{kProjectIncludeTab, &paths.projectInclude}, {kMacroFileTab, &paths.macroFile}}};
    const std::array<const std::string*, 2> captions = {&paths.projectCaption, &paths.macroCaption};
    for (std::size_t i = 0; i < optional.size(); ++i) {
      const auto [tab, file] = optional[i];
      bool shown = false;
      if (IsFile(*file)) {
        // Tab numbers are one above view numbers, so tab 2 loads view 1. A tab is shown only if
        // its file exists and was read; a file that exists but fails is reported and its tab
        // hidden.
        shown = LoadIncludeView(tab - 1, *file);
        if (!shown) refresh.failedLoads.push_back(*file);
      }
      SetTabShown(tab, shown);
      if (shown) includeTabs->setTabText(tab, PathToQt(*captions[i]));
    }
  }
  // An untitled project has no program file to name yet.
  includeTabs->setTabText(0, paths.asmCaption.empty() ? QStringLiteral("*.asm") : PathToQt(paths.asmCaption));
  includeTabs->setTabText(kDeviceIncludeTab, PathToQt(paths.deviceCaption));
  includeTabs->setCurrentIndex(0);
  return refresh;
}

void AsmEditorWindow::SetActive(bool active) {
  activeFlag_ = active;
  // Fills the window on its first activation only; later ones just set the flag.
  if (active && !filledFlag_) FillWindow();
}

void AsmEditorWindow::Unload() {
  // Can be reached twice, from a rebuild without a device and again from closeEvent, so the second
  // call does nothing.
  if (unloaded_) return;
  unloaded_ = true;
  flat_.reset();
  model_.ToolOpenFlags[kAsmEditorWindow] = false;
  includeTabs->setCurrentIndex(0);
}

// The check of messages_ also covers AskAboutEdits, which uses the pointer without testing it;
// call that only when this returns true.
bool AsmEditorWindow::HoldsEdits() const { return !unloaded_ && messages_ && editor->isModified(); }

MessageAnswer AsmEditorWindow::AskAboutEdits() {
  return messages_->Show(DocumentName(PathLabel()) + " " + LoadTextPlus100(48), "", MessageIcon::None,
                         MessageButtons::YesNo);
}

// No lets the window close and drops the edits, Cancel keeps it open, and Yes closes it only after
// a successful save.
bool AsmEditorWindow::AskToClose() {
  if (!HoldsEdits()) return true;
  const std::string path = PathLabel();
  const MessageAnswer answer = AskAboutEdits();
  if (answer == MessageAnswer::Cancel) return false;
  // With the hook set, its result alone decides; the path label is not used for writing.
  if (answer == MessageAnswer::Yes && hooks_.saveProgram) return hooks_.saveProgram() == SaveResult::Saved;
  // An empty path counts as a failed save, so Yes on a program without a file name shows the
  // message and keeps the window open.
  if (answer == MessageAnswer::Yes && (path.empty() || !editor->EditorSaveFile(path, true))) {
    messages_->Show(DocumentName(path) + " - the file could not be written.", "", MessageIcon::Critical,
                    MessageButtons::Ok);
    return false;
  }
  return true;
}

void AsmEditorWindow::closeEvent(QCloseEvent* event) {
  if (!AskToClose()) {
    event->ignore();
    return;
  }
  // Runs only once the close is certain, since it clears the open flag in the model and turns
  // HoldsEdits off for good.
  Unload();
  event->accept();
}

}  // namespace veldrano::editors
