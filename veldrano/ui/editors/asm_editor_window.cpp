#include "veldrano/ui/editors/asm_editor_window.h"

#include <QCloseEvent>
#include <QTabBar>

#include "common/profile_file.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/controls/flat_control.h"
#include "veldrano/ui/controls/twips.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/editor_settings_loader.h"
#include "veldrano/ui/editors/include_paths.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {

using controls::TwipsToPixels;

namespace {

constexpr std::array<const char*, 3> kPanelTexts = {"Line:", "Col:", "Total lines:"};

// Tab n > 0 shows include view n - 1.
constexpr int kDeviceIncludeTab = 1;
constexpr int kProjectIncludeTab = 2;
constexpr int kMacroFileTab = 3;

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

AsmEditorWindow::AsmEditorWindow(ProjectModel& model, EditorWindowHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
  setObjectName("form12");
  resize(TwipsToPixels(8340), TwipsToPixels(4950));
  Picture1 = new EditorToolbar("Basic", false, this, this);
  SSTab1 = new QTabWidget(this);
  SSTab1->setDocumentMode(true);
  QFont tabFont("DejaVu Sans Mono", 9);
  SSTab1->tabBar()->setFont(tabFont);
  Edit1 = new CodeEditor;
  SSTab1->addTab(Edit1, QStringLiteral("   "));
  QFont viewFont("DejaVu Sans Mono", 10);
  viewFont.setStyleHint(QFont::Monospace);
  for (int i = 0; i < kIncludeViewCount; ++i) {
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(viewFont);
    TextInc1[static_cast<std::size_t>(i)] = view;
    SSTab1->addTab(view, i < 2 ? QStringLiteral("   ") : QStringLiteral("Tab 3"));
  }
  Stbar = new QStatusBar(this);
  Stbar->setSizeGripEnabled(true);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i] = new QLabel(QString::fromLatin1(kPanelTexts[i]), Stbar);
    panels[i]->setMinimumWidth(90);
    Stbar->addWidget(panels[i]);
  }

  connect(Picture1, &EditorToolbar::ButtonClicked, this, &AsmEditorWindow::ToolbarClick);
  connect(Picture1->combosub, &QComboBox::activated, this, [this](int) { JumpToStatement(); });
  connect(SSTab1, &QTabWidget::currentChanged, this, &AsmEditorWindow::TabSwitched);
  connect(Edit1, &CodeEditor::TextChanged, this, [this] { ++model_.compiler.AsmEditorChangeCount; });
  connect(Edit1, &CodeEditor::CaretMoved, this, &AsmEditorWindow::ShowCaret);
  connect(Edit1, &CodeEditor::MouseDown, this, [this](int button, int, int, int) {
    if (button == 2 && hooks_.popupEditMenu) hooks_.popupEditMenu();
  });
}

AsmEditorWindow::~AsmEditorWindow() = default;

IncludeRefresh AsmEditorWindow::Load() {
  Form_Resize();
  Edit1->SetText("");
  RegisterAsmLanguage(model_, *Edit1);
  IncludeRefresh refresh = Carica_form12();
  if (refresh.windowClosed) return refresh;
  model_.ToolOpenFlags[kAsmEditorWindow] = -1;
  flat_ = std::make_unique<controls::cFlatControl>();
  flat_->Attach(Picture1->combosub);
  flat_->SetFlatStyle(2);
  Picture1->SetBackColor(hooks_.leftPanelColor ? hooks_.leftPanelColor() : QColor(0xEC, 0xE9, 0xD8));
  return refresh;
}

IncludeRefresh AsmEditorWindow::Carica_form12() {
  filledFlag_ = -1;
  LoadEditorSettings(model_, hooks_.programFolder, EditorTarget::Asm, *Edit1);
  IncludeRefresh refresh = AggiornaForm12();
  if (!refresh.windowClosed) SSTab1->setCurrentIndex(0);
  return refresh;
}

void AsmEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void AsmEditorWindow::Form_Resize() {
  const int stripHeight = TwipsToPixels(EditorToolbar::StripHeightTwips());
  const int barHeight = Stbar->sizeHint().height();
  Picture1->setGeometry(0, 0, width(), stripHeight);
  // Rolled up, the window is little more than its strip: the status bar
  // goes rather than cover the strip and its images.
  Stbar->setVisible(height() >= stripHeight + barHeight);
  Stbar->setGeometry(0, height() - barHeight, width(), barHeight);
  SSTab1->setGeometry(0, stripHeight, width(), std::max(0, height() - barHeight - stripHeight));
  Picture1->raise();
  Picture1->Picture2->KeepRestoreSize();
}

void AsmEditorWindow::ToolbarClick(int index) {
  switch (index) {
    case 0:
      if (hooks_.showOptions) hooks_.showOptions("ASM");
      break;
    case 1: Edit1->EditorExecuteCommand(cmd::kBookmarkToggle); break;
    case 2: Edit1->EditorExecuteCommand(cmd::kBookmarkPrevious); break;
    case 3: Edit1->EditorExecuteCommand(cmd::kBookmarkNext); break;
    default: break;  // "Basic" carries no command
  }
}

void AsmEditorWindow::ShowCaret() {
  const EditorSelectionInfo s = Edit1->EditorSelection(true);
  panels[2]->setText(QStringLiteral("Total lines: %1").arg(Edit1->EditorLineCount()));
  panels[0]->setText(QStringLiteral("Lines: %1").arg(s.StartLineNo));
  panels[1]->setText(QStringLiteral("Cols: %1").arg(s.StartColNo));
}

void AsmEditorWindow::TabSwitched(int index) { Picture1->combosub->setEnabled(index == 0); }

void AsmEditorWindow::SetTabShown(int tab, bool shown) { SSTab1->setTabVisible(tab, shown); }

void AsmEditorWindow::ShowLineBuffer(const LineBuffer& buffer) {
  std::vector<std::string> lines;
  const std::size_t count = buffer.Count();
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(buffer.Get(i));
  Edit1->ShowLines(lines);
  ShowCaret();
}

bool AsmEditorWindow::OpenFile(const std::filesystem::path& path) {
  if (!Edit1->EditorOpenFile(path)) return false;
  ClearStatementList();
  ShowCaret();
  return true;
}

void AsmEditorWindow::SetPathLabel(const std::string& path) {
  Picture1->Picture2->SetCaption(DecodeWindows1252(path));
}

std::string AsmEditorWindow::PathLabel() const { return EncodeWindows1252(Picture1->Picture2->Caption()); }

void AsmEditorWindow::ClearStatementList() { Picture1->combosub->clear(); }

void AsmEditorWindow::AddStatementListEntry(const std::string& text) {
  Picture1->combosub->addItem(DecodeWindows1252(text));
}

void AsmEditorWindow::JumpToStatement() {
  const std::string wanted = EncodeWindows1252(Picture1->combosub->currentText());
  if (wanted.empty()) return;
  const long count = Edit1->EditorLineCount();
  for (long i = 0; i < count; ++i) {
    if (Edit1->EditorGetLine(i).find(wanted) != std::string::npos) {
      Edit1->EditorExecuteCommand(cmd::kGoToLine, i);
      Edit1->EditorExecuteCommand(cmd::kScrollToCaret, i);
      return;
    }
  }
}

bool AsmEditorWindow::LoadIncludeView(int index, const std::filesystem::path& path) {
  if (index < 0 || index >= kIncludeViewCount) return false;
  QPlainTextEdit* view = TextInc1[static_cast<std::size_t>(index)];
  view->setReadOnly(true);
  if (path.empty()) {
    view->clear();
    return true;
  }
  const auto bytes = common::ReadFileBytes(path);
  if (!bytes) return false;
  view->setPlainText(FileBytesToEditorText(*bytes));
  return true;
}

IncludeRefresh AsmEditorWindow::AggiornaForm12() {
  IncludeRefresh refresh;
  if (model_.DeviceName.empty()) {
    refresh.windowClosed = true;
    Form_Unload();
    if (QWidget* host = Picture1->Picture2->Host()) host->close();
    return refresh;
  }
  const IncludePaths paths = IncludePathsFor(model_.ProjectPath, model_.DeviceName);
  SSTab1->setTabText(0, QStringLiteral("*.asm"));
  SSTab1->setTabText(kDeviceIncludeTab, QString::fromStdString(paths.deviceCaption));
  SSTab1->setTabText(kProjectIncludeTab, QStringLiteral("*.inc"));
  SSTab1->setCurrentIndex(0);

  // Each file is loaded on its own: one that fails leaves the others to load.
  deviceIncludePath_ = paths.deviceInclude;
  if (!model_.ProjectPath.empty() && IsFile(deviceIncludePath_) && !LoadIncludeView(0, deviceIncludePath_)) {
    refresh.failedLoads.push_back(deviceIncludePath_);
  }
  TextInc1[0]->setReadOnly(true);

  SetPathLabel(paths.asmPath);

  if (!model_.ProjectPath.empty()) {
    const std::array<std::pair<int, const std::filesystem::path*>, 2> optional = {
        {{kProjectIncludeTab, &paths.projectInclude}, {kMacroFileTab, &paths.macroFile}}};
    const std::array<const std::string*, 2> captions = {&paths.projectCaption, &paths.macroCaption};
    for (std::size_t i = 0; i < optional.size(); ++i) {
      const auto [tab, file] = optional[i];
      bool shown = false;
      if (IsFile(*file)) {
        shown = LoadIncludeView(tab - 1, *file);
        if (!shown) refresh.failedLoads.push_back(*file);
      }
      SetTabShown(tab, shown);
      if (shown) SSTab1->setTabText(tab, DecodeWindows1252(*captions[i]));
    }
  }
  SSTab1->setTabText(0, DecodeWindows1252(paths.asmCaption));
  SSTab1->setTabText(kDeviceIncludeTab, DecodeWindows1252(paths.deviceCaption));
  SSTab1->setCurrentIndex(0);
  if (QWidget* host = Picture1->Picture2->Host(); host && host != this) host->raise();
  return refresh;
}

void AsmEditorWindow::SetActive(bool active) {
  activeFlag_ = active ? -1 : 0;
  if (active && filledFlag_ == 0) Carica_form12();
}

void AsmEditorWindow::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  flat_.reset();
  model_.ToolOpenFlags[kAsmEditorWindow] = 0;
  SSTab1->setCurrentIndex(0);
}

void AsmEditorWindow::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

}  // namespace veldrano::editors
